// SPDX-License-Identifier: GPL-3.0-or-later
// The fault campaign: seeded random sequences of board operations against the
// simulated board, which answers with seeded random faults. After each operation
// what rfreg reported is held against what the simulated chip holds and got:
// - no operation reports success for a write the chip did not get, and no register
//   of the chip takes a value that is not its own in the settings;
// - no read reports a value the chip did not send for that register;
// - what rfreg believes the chip holds (the chip state) is what the chip holds, in every
//   field it believes it knows, and a Verify that finds no difference is right;
// - the settings change only as the operation is meant to change them;
// - no operation runs past its bound.
// `fault_campaign` runs the fixed seeds below; `fault_campaign --seeds N [--first S]`
// runs N seeds from S; `--seed S` one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "link/sim_link.h"
#include "model/fields.h"
#include "model/panel.h"
#include "ops/operations.h"
#include "sim/board.h"
#include "sim/options.h"

namespace rfreg {
namespace {

using Clock = std::chrono::steady_clock;

// The run in CI: these seeds, each a sequence of kOperations operations.
constexpr int kFirstSeed = 1;
constexpr int kSeeds = 40;
constexpr int kOperations = 14;
// No operation may take longer, whatever the board does.
constexpr std::chrono::seconds kOperationBound{30};

// Seeds that once broke an invariant and now hold, run in CI for good. Each: the seed
// and what it showed, with the faults it drew before the simulator knew `dup=`.
struct RegressionCase {
  int seed;
  const char* showed;
};
// Found in seeds 1..300.
const std::vector<RegressionCase> kRegressionSeeds = {
    {6,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (silent:RC:3 "
     "nak:WS:60 late=90:WS:27 silent:WS:28)"},
    {9,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (garbage:WB:31 "
     "disconnect after 46)"},
    {12,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:WF:45 "
     "disconnect after 126)"},
    {28,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (nak:RC:34 "
     "nak:RC:10 garbage:RC:47 disconnect after 56)"},
    {52,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (flood=2:WC:9 "
     "crlf:F:38 silent:WS:39 disconnect after 187)"},
    {63,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:*:24 "
     "silent:RB:5 disconnect after 169)"},
    {68,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:WI:3 "
     "disconnect after 42)"},
    {72,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (late=90:RI:19 "
     "silent:RI:20 disconnect after 137)"},
    {74,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:RF:48 "
     "disconnect after 85)"},
    {81,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:F:21 "
     "disconnect after 31)"},
    {91,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (disconnect after "
     "205)"},
    {92,
     "a failed page select: the page's value lands in the page selected before (flood=90:*:1 "
     "silent:WC:52)"},
    {93,
     "a late acknowledge taken for the next (unanswered) page select: PB11's value lands in PB12 "
     "(echo:WF:40 garbage:RF:14 late=140:WC:27 silent:WC:28)"},
    {96,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:WF:55 "
     "disconnect after 200)"},
    {108,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (disconnect after "
     "59)"},
    {117,
     "a failed page select: the page's value lands in the page selected before (split=45:WC:3 "
     "nak:*:54 late=140:RF:50 silent:RF:51 disconnect after 116)"},
    {118,
     "a failed page select: the page's value lands in the page selected before (nak:WC:35 "
     "silent:WF:19 garbage:RF:39)"},
    {121,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (split=45:WC:60 "
     "disconnect after 70)"},
    {130,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (disconnect after "
     "172)"},
    {131,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (split=400:RC:9 "
     "echo:RC:39 disconnect after 45)"},
    {141,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (garbage:WC:32 "
     "silent:RC:30 flood=210:WC:34 disconnect after 102)"},
    {144,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (garbage:*:54 "
     "disconnect after 54)"},
    {145, "a failed page select: the page's value lands in the page selected before (nak:WC:1)"},
    {160,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (crlf:F:20 "
     "garbage:RC:42 crlf:*:34 disconnect after 55)"},
    {161,
     "a failed page select: the page's value lands in the page selected before (nak:*:22 "
     "garbage:WC:31 silent:F:14)"},
    {168,
     "a failed page select: the page's value lands in the page selected before (silent:WC:32 "
     "short:RC:40 late=140:WC:43 silent:WC:44)"},
    {169,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (nak:WI:55 "
     "late=105:F:5 crlf:RF:55 disconnect after 50)"},
    {195,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (split=2:RC:10 "
     "echo:RC:35 late=260:WC:15 disconnect after 214)"},
    {196,
     "a failed page select: the page's value lands in the page selected before (garbage:F:35 "
     "silent:WC:57 silent:WC:31)"},
    {212,
     "a failed page select: the page's value lands in the page selected before (nak:WC:55 "
     "late=105:*:7 silent:*:8)"},
    {213,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (echo:RB:56 "
     "disconnect after 140)"},
    {227,
     "a failed page select: the page's value lands in the page selected before (nak:WC:35 "
     "disconnect after 110)"},
    {248,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (split=90:*:29 "
     "split=105:F:49 echo:F:60 late=45:RB:3 silent:RB:4 disconnect after 166)"},
    {260, "a failed page select: the page's value lands in the page selected before (silent:*:14)"},
    {261,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (flood=140:*:27 "
     "disconnect after 39)"},
    {275,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (echo:RI:46 "
     "late=210:WC:49 silent:WC:50 disconnect after 210)"},
    {279,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (silent:RC:30 "
     "flood=105:WC:45 disconnect after 25)"},
    {282,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (nak:*:24 "
     "nak:RC:50 late=400:WC:47 silent:WC:48 disconnect after 96)"},
    {294,
     "a failed Init RF leaves the calibration enables of 0F set in the settings (garbage:F:9 "
     "late=260:WC:5 late=45:WB:26 disconnect after 188)"},
};

struct Settings {
  int first = kFirstSeed;
  int count = kSeeds;
};
Settings gSettings;

// A host that answers every box with its default and records nothing.
class SilentHost : public QuietHost {};

struct Counts {
  int operations = 0;
  int faults = 0;
  int failures = 0;  // operations that reported a failure, as they should have when faulted
};

class Campaign {
 public:
  explicit Campaign(int seed) : seed_(seed), random_(static_cast<uint32_t>(seed)) {}

  // Runs the sequence; every broken invariant is one line of the result.
  std::vector<std::string> Run(Counts& counts) {
    board_ = std::make_unique<sim::Board>(RandomOptions(counts));
    Scan();
    for (int i = 0; i < kOperations; ++i) {
      RandomOperation();
      ++counts.operations;
      if (ops_.LastResult() != OpResult::Ok) ++counts.failures;
    }
    return broken_;
  }

  std::string Faults() const { return faults_; }

 private:
  // Word registers of the chip (main, Page A, Page B without the byte-string pages),
  // the only ones that hold a value to compare.
  static bool IsWord(const RegisterDesc& r) {
    return r.kind == RowKind::Register && r.bytes.count == 0;
  }
  int32_t Chip(const RegisterDesc& r) const {
    switch (r.group) {
      case Group::Main:
        return board_->Main(r.number);
      case Group::PageA:
        return board_->PageA(r.number);
      case Group::PageB:
        return board_->PageB(r.number);
    }
    return 0;
  }
  static int32_t Word(int32_t v) { return v & 0xFFFF; }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <class T>
  const T& PickOf(const std::vector<T>& items) {
    return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
  }

  // A few faults on chosen frames: every kind, late and split times around the
  // time-outs (50, 100 ms) and the quiet and drain windows, floods, hang-ups.
  sim::Options RandomOptions(Counts& counts) {
    static const std::vector<std::string> kKinds = {"silent", "nak",   "short",  "garbage", "crlf",
                                                    "echo",   "late=", "split=", "flood=",  "dup="};
    static const std::vector<int> kTimes = {2, 30, 45, 55, 90, 105, 140, 210, 260, 400};
    static const std::vector<std::string> kCommands = {"*",  "WC", "WC", "WC", "RC", "RC", "WB",
                                                       "RB", "WS", "RI", "WI", "F",  "WF", "RF"};
    sim::Options options;
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) {
      std::string kind = PickOf(kKinds);
      if (kind.back() == '=') kind += std::to_string(PickOf(kTimes));
      const std::string text = kind + ":" + PickOf(kCommands) + ":" + std::to_string(1 + Pick(60));
      std::string error;
      const std::optional<sim::Fault> fault = sim::ParseFault(text, error);
      if (!fault) continue;  // a kind this simulator does not know
      options.faults.push_back(*fault);
      faults_ += (faults_.empty() ? "" : " ") + text;
      ++counts.faults;
    }
    // A late acknowledge with the next frame unanswered: a reply that comes after its
    // command gave up must not pass for the next one's.
    if (Pick(4) == 0) {
      const int nth = 1 + Pick(50);
      const std::string cmd = PickOf(kCommands);
      for (const std::string& text :
           {"late=" + std::to_string(PickOf(kTimes)) + ":" + cmd + ":" + std::to_string(nth),
            "silent:" + cmd + ":" + std::to_string(nth + 1)}) {
        std::string error;
        options.faults.push_back(*sim::ParseFault(text, error));
        faults_ += (faults_.empty() ? "" : " ") + text;
        ++counts.faults;
      }
    }
    if (Pick(6) == 0) {
      options.disconnectAfter = 20 + Pick(200);
      faults_ += (faults_.empty() ? "" : " ") + std::string("disconnect after ") +
                 std::to_string(options.disconnectAfter);
      ++counts.faults;
    }
    return options;
  }

  void Scan() {
    ops_.AutoScan({"sim"}, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(*board_);
      if (!link->Open(name)) return nullptr;
      return link;
    });
  }

  void Broken(const std::string& operation, const std::string& what) {
    std::ostringstream line;
    line << "seed " << seed_ << " [" << faults_ << "] operation " << step_ << " " << operation
         << ": " << what;
    broken_.push_back(line.str());
  }

  // A new value for register `r` in the settings, as an edit would store it.
  void EditRandomly(const RegisterDesc& r) {
    panel_.StoreRegister(r, std::uniform_int_distribution<int32_t>(0, 0xFFFF)(random_));
  }

  struct Before {
    RegisterImage image;
    std::vector<int32_t> chip;  // by word register, in table order
    size_t records;
    int32_t select;  // the chip's page select
  };
  Before Take() const {
    Before b{panel_.image, {}, board_->Records().size(), board_->Main(PageSelect())};
    for (const RegisterDesc& r : RegisterTable()) b.chip.push_back(IsWord(r) ? Chip(r) : 0);
    return b;
  }

  // The values the chip sent, in well-formed replies, to reads of `r` since `before`:
  // reads of its address (of its page window while its page was selected).
  std::vector<int32_t> SentFor(const RegisterDesc& r, const Before& before) const {
    const int address = r.group == Group::Main ? r.number : PageWindowOf(r.group).number;
    int32_t select = before.select;
    std::vector<int32_t> sent;
    const auto& records = board_->Records();
    for (size_t i = before.records; i < records.size(); ++i) {
      const sim::FrameRecord& record = records[i];
      // A reply sent in pieces (a split) counts whole; a repeated one once.
      std::string reply;
      for (const auto& piece : record.replies) reply.append(piece.bytes.begin(), piece.bytes.end());
      if (const size_t end = reply.find('\r'); end != std::string::npos) reply.resize(end + 1);
      const std::string& f = record.frame;
      if (f.size() == 10 && f.starts_with("$WC07") && reply == "$\x06\r") {
        select = static_cast<int32_t>(std::stoul(f.substr(5, 4), nullptr, 16));
      }
      if (f != "$RC" + Hex2(address) + "\r" || reply.size() < 6 || reply.front() != '$' ||
          reply.back() != '\r') {
        continue;
      }
      const std::string digits = reply.substr(1, reply.size() - 2);
      if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) continue;
      const int page = r.group == Group::PageA   ? (select >> 12) & 0xF
                       : r.group == Group::PageB ? (select >> 7) & 0x1F
                                                 : r.number;
      if (page == r.number) sent.push_back(static_cast<int32_t>(std::stoul(digits, nullptr, 16)));
    }
    return sent;
  }
  static std::string Hex2(int v) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
  }
  static std::string List(const std::vector<int32_t>& values) {
    if (values.empty()) return "nothing";
    std::string text;
    for (int32_t v : values) text += (text.empty() ? "" : ", ") + Hex(v);
    return text;
  }

  // Every word register the operation changed on the chip now holds its value of
  // the settings: a write never lands in another register.
  void CheckLanded(const std::string& name, const Before& before) {
    size_t i = 0;
    for (const RegisterDesc& r : RegisterTable()) {
      const int32_t was = before.chip[i++];
      if (!IsWord(r) || (r.group == Group::Main && r.number == PageSelect())) continue;
      const int32_t now = Chip(r);
      if (now == was) continue;
      if (Word(now) != Word(RegisterCell(panel_.image, r))) {
        Broken(name, "the chip's " + RegisterId(r) + " became " + Hex(now) +
                         ", which the settings hold for no register there (" +
                         Hex(RegisterCell(panel_.image, r)) + ")");
      }
    }
  }
  // `selectMay`: bits of the page select that the operation leaves as it chose them
  // (a page read keeps its page selected in the settings too).
  void CheckSettingsKept(const std::string& name, const Before& before, int32_t selectMay = 0) {
    if (panel_.image == before.image) return;
    for (const RegisterDesc& r : RegisterTable()) {
      if (r.kind != RowKind::Register) continue;
      int32_t was = RegisterCell(before.image, r), now = RegisterCell(panel_.image, r);
      if (r.group == Group::Main && r.number == PageSelect()) {
        was &= ~selectMay;
        now &= ~selectMay;
      }
      if (was != now) {
        Broken(name,
               "the settings' " + RegisterId(r) + " changed from " + Hex(was) + " to " + Hex(now));
      }
    }
  }
  static int PageSelect() { return 0x07; }
  static constexpr int32_t kPageASelect = 0xF000, kPageBSelect = 0x0F80;
  static std::string Hex(int32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
  }

  // Every row the chip state knows holds on the chip what the state says, in each field
  // it tells: "Load changed only" skips such rows, and Verify compares with them.
  void CheckChipState(const std::string& name) {
    for (const RegisterDesc& r : RegisterTable()) {
      if (!IsWord(r)) continue;
      const ChipRow& row = ops_.Chip().Row(r);
      if (!ChipDifferences(r, Word(Chip(r)), row).empty()) {
        Broken(name, "the chip state has " + Hex(static_cast<int32_t>(row.value)) + " for " +
                         RegisterId(r) + ", but the chip holds " + Hex(Chip(r)));
      }
    }
  }

  // Every word register of Load All's plan holds the settings' value on the chip.
  void CheckAllLoaded(const std::string& name) {
    for (const RegisterDesc* r : LoadAllOrder()) {
      // The chip keeps the page select of the last page written.
      if (r->group == Group::Main && r->number == PageSelect()) continue;
      if (IsWord(*r) && Word(Chip(*r)) != Word(RegisterCell(panel_.image, *r))) {
        Broken(name, "reported done, but the chip holds " + Hex(Chip(*r)) + " in " +
                         RegisterId(*r) + " instead of " + Hex(RegisterCell(panel_.image, *r)));
      }
    }
  }

  void LoadChangedOnly() {
    const std::string name = "Load changed only";
    const Before before = Take();
    Timed(name, [&] { ops_.LoadChanged(); });
    CheckLanded(name, before);
    CheckSettingsKept(name, before);
    if (ops_.LastResult() == OpResult::Ok) CheckAllLoaded(name);
  }

  void VerifyChip() {
    const std::string name = "Verify";
    const Before before = Take();
    Timed(name, [&] { ops_.Verify(); });
    CheckLanded(name, before);
    CheckSettingsKept(name, before);
    const VerifyOutcome& outcome = ops_.LastVerify();
    for (const RowReading& reading : outcome.readAll.read) {
      if (!IsWord(*reading.reg)) continue;
      const std::vector<int32_t> sent = SentFor(*reading.reg, before);
      if (std::find(sent.begin(), sent.end(), reading.word) == sent.end()) {
        Broken(name, "read " + RegisterId(*reading.reg) + " as " + Hex(reading.word) +
                         ", which the chip never sent for it (it sent " + List(sent) + ")");
      }
    }
    if (!outcome.Matches()) return;
    for (const RegisterDesc* r : ReadAllRows()) {
      if (!IsWord(*r)) continue;
      const int32_t image = RegisterCell(panel_.image, *r);
      if (!DifferingFields(*r, image, Word(Chip(*r)), ops_.Chip().Row(*r).knowledge).empty()) {
        Broken(name, "found no difference, but the chip holds " + Hex(Chip(*r)) + " in " +
                         RegisterId(*r) + " against the settings' " + Hex(image));
      }
    }
  }

  template <class Fn>
  void Timed(const std::string& name, Fn&& fn) {
    operation_ = name;
    const auto start = Clock::now();
    fn();
    if (Clock::now() - start > kOperationBound) Broken(name, "ran past its bound");
  }

  void RandomOperation() {
    ++step_;
    std::vector<const RegisterDesc*> writable, readable;
    for (const RegisterDesc& r : RegisterTable()) {
      if (!IsWord(r)) continue;
      // The page select and the mode control steer the chip, and the synthesizer
      // registers follow the RF frequency box (Init RF sets them from it): they are
      // written by Load All and Init RF, not edited at random.
      if (r.group == Group::Main &&
          (r.number == PageSelect() || r.number == 0x0F || r.number == 0x01 || r.number == 0x02)) {
        continue;
      }
      if (r.writable && r.group != Group::Main) writable.push_back(&r);
      if (r.writable && r.group == Group::Main && r.number < 0x08) writable.push_back(&r);
      if (r.readable) readable.push_back(&r);
    }
    const int kind = Pick(100);
    if (kind < 30) {
      const RegisterDesc& r = *PickOf(writable);
      EditRandomly(r);
      const std::string name = "write " + RegisterId(r);
      const Before before = Take();
      Timed(name, [&] { ops_.WriteRow(r.group, r.number); });
      CheckLanded(name, before);
      CheckSettingsKept(name, before);
      if (ops_.LastResult() == OpResult::Ok &&
          Word(Chip(r)) != Word(RegisterCell(panel_.image, r))) {
        Broken(name, "reported written, but the chip holds " + Hex(Chip(r)) + " instead of " +
                         Hex(RegisterCell(panel_.image, r)));
      }
    } else if (kind < 55) {
      const RegisterDesc& r = *PickOf(readable);
      const std::string name = "read " + RegisterId(r);
      const Before before = Take();
      Timed(name, [&] { ops_.ReadRow(r.group, r.number); });
      CheckLanded(name, before);
      CheckSettingsKept(name, before,
                        r.group == Group::PageA   ? kPageASelect
                        : r.group == Group::PageB ? kPageBSelect
                                                  : 0);
      if (ops_.LastResult() == OpResult::Ok) {
        const std::vector<int32_t> sent = SentFor(r, before);
        if (std::find(sent.begin(), sent.end(), ops_.protocol().RegReadValue) == sent.end()) {
          Broken(name, "reported " + Hex(ops_.protocol().RegReadValue) +
                           ", which the chip never sent for that register (it sent " + List(sent) +
                           ")");
        }
      }
    } else if (kind < 67 && step_ % 4 == 2) {
      // Chosen by the step, not drawn, so that each seed draws what it drew before.
      for (int i = 0; i < 10; ++i) EditRandomly(*PickOf(writable));
      LoadChangedOnly();
    } else if (kind < 67 && step_ % 4 == 3) {
      for (int i = 0; i < 10; ++i) EditRandomly(*PickOf(writable));
      VerifyChip();
    } else if (kind < 67) {
      for (int i = 0; i < 10; ++i) EditRandomly(*PickOf(writable));
      const Before before = Take();
      Timed("Load All", [&] { ops_.LoadAll(); });
      CheckLanded("Load All", before);
      CheckSettingsKept("Load All", before);
      // Every register before the first one reported failed was reported written.
      const std::string firstFailed =
          ops_.LastLoadAll().failed > 0 ? ops_.LastLoadAll().firstFailed : "";
      if (ops_.LastResult() == OpResult::Ok || !firstFailed.empty()) {
        for (const RegisterDesc* r : LoadAllOrder()) {
          if (!firstFailed.empty() && RegisterId(*r) == firstFailed) break;
          // The chip keeps the page select of the last page written.
          if (r->group == Group::Main && r->number == PageSelect()) continue;
          if (IsWord(*r) && Word(Chip(*r)) != Word(RegisterCell(panel_.image, *r))) {
            Broken("Load All", "reported " + RegisterId(*r) + " written, but the chip holds " +
                                   Hex(Chip(*r)) + " there instead of " +
                                   Hex(RegisterCell(panel_.image, *r)));
          }
        }
      }
    } else if (kind < 72) {
      const Before before = Take();
      Timed("Init RF", [&] { ops_.InitRF(); });
      // What Init RF changes it puts back; its calibration enables never stay set.
      CheckSettingsKept("Init RF", before);
    } else if (kind < 80) {
      const int strobe = Pick(8);
      const std::string name = "strobe " + std::to_string(strobe);
      const Before before = Take();
      Timed(name, [&] { ops_.Strobe(strobe); });
      CheckLanded(name, before);
      CheckSettingsKept(name, before);
    } else if (kind < 86) {
      const Before before = Take();
      Timed("read ID", [&] { ops_.ReadId(); });
      CheckSettingsKept("read ID", before);
      if (ops_.LastResult() == OpResult::Ok) {
        // As many bytes as the ID length chooses (2, 4, 6 or 8) are read and shown.
        const size_t count = 2 * static_cast<size_t>(panel_.Get("Combo_Code_2").option + 1);
        const std::vector<uint8_t> id = board_->Id();
        for (size_t k = 0; k < count && k < id.size(); ++k) {
          if ((ops_.protocol().IdCode[7 - k] & 0xFF) != id[k]) {
            Broken("read ID", "reported byte " + std::to_string(k) + " " +
                                  Hex(ops_.protocol().IdCode[7 - k] & 0xFF) +
                                  ", but the chip's is " + Hex(id[k]));
          }
        }
      }
    } else if (kind < 92) {
      for (auto& b : ops_.protocol().TxFifoData) b = static_cast<uint8_t>(Pick(256));
      const Before before = Take();
      Timed("write TX FIFO", [&] { ops_.WriteTxFifo(); });
      CheckLanded("write TX FIFO", before);
      CheckSettingsKept("write TX FIFO", before);
      const auto& chip = board_->TxFifo();
      const auto& sent = ops_.protocol().TxFifoData;
      if (ops_.LastResult() == OpResult::Ok &&
          !std::equal(sent.begin(), sent.end(), chip.begin(), chip.end())) {
        Broken("write TX FIFO", "reported written, but the chip's TX FIFO differs");
      }
    } else if (kind < 97) {
      const Before before = Take();
      Timed("read RX FIFO", [&] { ops_.ReadRxFifo(); });
      CheckSettingsKept("read RX FIFO", before);
      const auto& chip = board_->RxFifo();
      const auto& read = ops_.protocol().RxFifoData;
      if (ops_.LastResult() == OpResult::Ok &&
          !std::equal(read.begin(), read.end(), chip.begin(), chip.end())) {
        Broken("read RX FIFO", "reported read, but what it read is not the chip's RX FIFO");
      }
    } else {
      const Before before = Take();
      StatusReading reading;
      Timed("status", [&] { reading = ops_.ReadStatus(); });
      CheckLanded("status", before);
      CheckSettingsKept("status", before, kPageASelect | kPageBSelect);
    }
    CheckChipState(operation_);
    // A board that was lost is looked for again, as the user would.
    if (!ops_.link().DeviceFound) {
      Scan();
      CheckChipState("Auto Scan after " + operation_);
    }
  }

  int seed_;
  std::string operation_;  // the last operation run
  std::mt19937 random_;
  std::string faults_;
  std::unique_ptr<sim::Board> board_;
  Document document_;
  Panel& panel_ = document_.panel();
  SilentHost host_;
  Operations ops_{panel_, host_};
  int step_ = 0;
  std::vector<std::string> broken_;
};

void RunSeeds(const std::vector<int>& seeds) {
  Counts counts;
  for (int seed : seeds) {
    Campaign campaign(seed);
    for (const std::string& line : campaign.Run(counts)) ADD_FAILURE() << line;
  }
  std::cout << "fault campaign: " << seeds.size() << " seeds, " << counts.operations
            << " operations, " << counts.faults << " faults injected, " << counts.failures
            << " operations reported a failure\n";
}

TEST(FaultCampaign, Seeds) {
  std::vector<int> seeds;
  for (int s = gSettings.first; s < gSettings.first + gSettings.count; ++s) seeds.push_back(s);
  RunSeeds(seeds);
}

TEST(FaultCampaign, RegressionSeeds) {
  std::vector<int> seeds;
  for (const RegressionCase& c : kRegressionSeeds) seeds.push_back(c.seed);
  RunSeeds(seeds);
}

}  // namespace
}  // namespace rfreg

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seeds" && hasValue) {
      rfreg::gSettings.count = std::atoi(argv[++i]);
    } else if (arg == "--first" && hasValue) {
      rfreg::gSettings.first = std::atoi(argv[++i]);
    } else if (arg == "--seed" && hasValue) {
      rfreg::gSettings.first = std::atoi(argv[++i]);
      rfreg::gSettings.count = 1;
    } else {
      std::cerr << "usage: fault_campaign [--seeds N] [--first S] [--seed S]\n";
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
