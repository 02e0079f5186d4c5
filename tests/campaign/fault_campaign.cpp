// SPDX-License-Identifier: GPL-3.0-or-later
// The fault campaign: seeded random sequences of board operations against the
// simulated board, which answers with seeded random faults, on each line the board may
// have (paced as today, unpaced as a USB CDC board, behind a 16 ms adapter timer with
// 8 ms of jitter). The link runs on a clock that moves only while it waits, so late
// replies, floods and adapter ticks take no real time. After each operation what rfreg
// reported is held against what the simulated chip holds and sent:
// - no operation reports success for a write the chip did not get, and no register
//   of the chip takes a value that is not its own in the settings;
// - Load All: every register it counts as written holds its value (word, byte page,
//   ID code), after a failure too, and one reported done wrote every register;
// - no read reports a value the chip did not send for that register: row reads, Verify,
//   status readings, Init RF's readings and the "Cal. OK" lines, ID, RX FIFO;
// - a strobe reported done left the chip in that state;
// - what rfreg believes the chip holds (the chip state) is what the chip holds, in every
//   field it believes it knows, and a Verify that finds no difference is right;
// - the settings change only as the operation is meant to change them;
// - the status text tells a failure exactly when the operation failed;
// - no operation runs past its bound.
// `fault_campaign` runs the fixed seeds below, but the open cases;
// `fault_campaign --seeds N [--first S]` runs N seeds from S, `--seed S` one seed, on every
// line; `--line NAME` only one line; `--trace` prints every frame and reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "link/sim_link.h"
#include "model/fields.h"
#include "model/panel.h"
#include "ops/load_all_plan.h"
#include "ops/load_changed.h"
#include "ops/operations.h"
#include "ops/status_decode.h"
#include "sim/board.h"
#include "sim/options.h"
#include "tests/campaign/chip_replies.h"
#include "tests/support/wait_only_clock.h"
#include "trace/trace_line.h"

namespace rfreg {
namespace {

using campaign::SaysBoardLost;
using campaign::SaysFailure;
using campaign::WordsSentFor;
using RealClock = std::chrono::steady_clock;

// The run in CI: these seeds, each a sequence of kOperations operations, on each line.
constexpr int kFirstSeed = 1;
constexpr int kSeeds = 40;
constexpr int kOperations = 14;
// No operation may take longer, whatever the board does: the time the link waited
// and the time the program ran.
constexpr std::chrono::seconds kOperationBound{5};

// The lines the board may have; every seed runs on each.
struct Line {
  const char* name;
  sim::LineOptions (*options)(int seed);
};
const std::vector<Line> kLines = {
    {"paced", [](int) { return SimLink::DefaultLine(); }},
    {"unpaced", [](int) { return sim::LineOptions{.pacing = sim::Pacing::None}; }},
    {"latency 16:8",
     [](int seed) {
       return sim::LineOptions{.pacing = sim::Pacing::UartWholeReplies,
                               .latency = sim::LatencyTimer{16, 8, static_cast<uint64_t>(seed)}};
     }},
};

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
    // With the faults drawn now, on the paced line.
    {7067,
     "Load changed only skips a row whose bits of no field alone differ: PB05 keeps 0x33EE "
     "for 0x3EE (split=55:RC:59 silent:WF:15 silent:*:14)"},
    // Behind a 16 ms adapter with 8 ms of jitter (and seed 93 above): an acknowledge
    // 140 ms late, held to the adapter's next tick, came after the drain's quiet time
    // and passed for the acknowledge of the next frame, which the board never answered.
    {545, "a late acknowledge behind the adapter passes for the next page select's"},
    {551, "a late acknowledge behind the adapter passes for the next page select's"},
    {572, "a late acknowledge behind the adapter passes for the next page select's"},
    {670, "a late acknowledge behind the adapter passes for the next page select's"},
    {2440, "a late acknowledge behind the adapter passes for the next page select's"},
};

// Seeds whose failure on one line lies in the protocol and is not fixed yet: left out of
// the fixed run on that line, and named when they are. Seeds given on the command line
// run on every line.
struct OpenCase {
  int seed;
  const char* line;
  const char* showed;
};
const std::vector<OpenCase> kOpenCases = {};

struct Settings {
  int first = kFirstSeed;
  int count = kSeeds;
  std::string line;    // "" for every line
  bool trace = false;  // print every frame and reply
  bool given = false;  // seeds given on the command line
};
Settings gSettings;

// A host that answers every box with its default and counts the boxes that warn: an
// Init RF whose calibration failed tells it with a box, not in the status.
class SilentHost : public QuietHost {
 public:
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    if (icon == MsgIcon::Warning || icon == MsgIcon::Critical) ++warnings;
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
  int warnings = 0;
};

struct Counts {
  int operations = 0;
  int faults = 0;
  int failures = 0;  // operations that reported a failure, as they should have when faulted
};

class Campaign {
 public:
  Campaign(int seed, const Line& line)
      : seed_(seed),
        line_(line),
        random_(static_cast<uint32_t>(seed)),
        later_(static_cast<uint32_t>(seed) * 7919u + 1u) {}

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

  void Describe(const std::string& fault, Counts& counts) {
    faults_ += (faults_.empty() ? "" : " ") + fault;
    ++counts.faults;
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
      Describe(text, counts);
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
        Describe(text, counts);
      }
    }
    if (Pick(6) == 0) {
      options.disconnectAfter = 20 + Pick(200);
      Describe("disconnect after " + std::to_string(options.disconnectAfter), counts);
    }
    // Drawn from a generator of their own, so that the draws above stay what each seed
    // drew before: a calibration that fails now and then.
    if (std::uniform_int_distribution<int>(0, 3)(later_) == 0) {
      switch (std::uniform_int_distribution<int>(0, 2)(later_)) {
        case 0:
          options.failFb = true;
          Describe("cal-fail fb", counts);
          break;
        case 1:
          options.failVc = true;
          Describe("cal-fail vc", counts);
          break;
        default:
          options.failVb = true;
          Describe("cal-fail vb", counts);
          break;
      }
    }
    return options;
  }

  void Scan() {
    if (gSettings.trace) {
      // Each frame and reply with the link's time, as rfreg-cli --trace writes them.
      ops_.protocol().SetTrace([this](TraceDirection direction, const Bytes& bytes) {
        const bool sent = direction == TraceDirection::Sent;
        std::cout << "operation " << step_ << " "
                  << trace::TraceLine(clock_.Now().time_since_epoch(), sent ? '>' : '<',
                                      bytes.data(), bytes.size(),
                                      direction == TraceDirection::Discarded ? "(discarded)" : "");
      });
    }
    ops_.AutoScan({"sim"}, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(*board_, clock_, line_.options(seed_));
      if (!link->Open(name)) return nullptr;
      return link;
    });
  }

  void Broken(const std::string& operation, const std::string& what) {
    std::ostringstream line;
    line << "seed " << seed_ << " " << line_.name << " [" << faults_ << "] operation " << step_
         << " " << operation << ": " << what;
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

  std::vector<int32_t> SentFor(const RegisterDesc& r, const Before& before) const {
    return WordsSentFor(*board_, r, before.records, before.select);
  }
  static std::string List(const std::vector<int32_t>& values) {
    if (values.empty()) return "nothing";
    std::string text;
    for (int32_t v : values) text += (text.empty() ? "" : ", ") + Hex(v);
    return text;
  }
  // Reported values of register `id` (`shown`, as "FB=8 FBCF=0") must all come from one
  // word the chip sent for it: `matches` tells such a word.
  void CheckSent(const std::string& name, const std::string& id, const std::string& shown,
                 const std::function<bool(int32_t)>& matches, const Before& before) {
    const std::vector<int32_t> sent = SentFor(*FindRegisterById(id), before);
    if (std::none_of(sent.begin(), sent.end(), matches)) {
      Broken(name, "reported " + shown + " for " + id + ", which the chip never sent (it sent " +
                       List(sent) + ")");
    }
  }
  static int64_t StatusOf(std::string_view id, std::string_view field, int32_t word) {
    return FieldValue(StatusFieldByName(id, field), word);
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
  static std::string Hex(int64_t v) {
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
        Broken(name, "the chip state has " + Hex(row.value) + " for " + RegisterId(r) +
                         ", but the chip holds " + Hex(Chip(r)));
      }
    }
  }

  // The status text (or a warning box) tells a failure exactly when the operation
  // failed; `warnings` is the count of warning boxes before it.
  void CheckStatusText(const std::string& name, int warnings) {
    const OpResult result = ops_.LastResult();
    if (result != OpResult::Ok && result != OpResult::Failed) return;
    const std::string& status = panel_.Status();
    const bool warned = host_.warnings > warnings;
    if (result == OpResult::Ok && (SaysFailure(status) || warned)) {
      Broken(name, "succeeded, but the status says \"" + status + "\"" +
                       (warned ? " and a warning box was shown" : ""));
    } else if (result == OpResult::Failed && !SaysFailure(status) && !SaysBoardLost(status) &&
               !warned) {
      Broken(name, "failed, but the status says \"" + status + "\"");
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

  // Load All's writes as it is about to send them: the whole plan, or the steps the
  // chip state does not show as taken.
  std::vector<PlannedWrite> PlanNow(bool changedOnly) {
    std::vector<PlannedWrite> plan = PlanLoadAll(SettingsOf(panel_, ops_.protocol().ByteRegs));
    return changedOnly ? PlanChangedOnly(plan, ops_.Chip()) : plan;
  }

  // The steps Load All took are those it counted, in plan order; each it counted as
  // written holds on the chip what it wrote, and one reported done took every step.
  // `stagedExact`: the bytes of a byte page that no box sets are the staging buffer's
  // as the plan carries it from page to page (not so when steps were left out).
  void CheckLoadSteps(const std::string& name, std::span<const PlannedWrite> plan,
                      bool stagedExact) {
    const Operations::LoadAllOutcome& o = ops_.LastLoadAll();
    const auto steps = PlanSteps(plan);
    const size_t taken = static_cast<size_t>(o.written + o.failed);
    if (taken > steps.size()) {
      Broken(name,
             "counted " + std::to_string(taken) + " registers of " + std::to_string(steps.size()));
      return;
    }
    if (ops_.LastResult() == OpResult::Ok && (o.failed > 0 || taken < steps.size())) {
      Broken(name, "reported done after " + std::to_string(o.written) + " of " +
                       std::to_string(steps.size()) + " registers written");
    }
    for (size_t i = 0; i < taken; ++i) {
      const PlannedWrite& own = steps[i].back();
      std::string id = RegisterId(*own.reg);
      if (id.empty()) id = "ID";
      if (std::find(o.failedIds.begin(), o.failedIds.end(), id) != o.failedIds.end()) {
        // A page write that was not sent leaves the staging buffer behind the plan.
        if (own.kind == WriteKind::Bytes) stagedExact = false;
        continue;
      }
      CheckStepHeld(name, id, steps[i], stagedExact);
    }
  }
  void CheckStepHeld(const std::string& name, const std::string& id,
                     std::span<const PlannedWrite> step, bool stagedExact) {
    const PlannedWrite& own = step.back();
    const RegisterDesc& r = *own.reg;
    if (own.kind == WriteKind::Word) {
      // The chip keeps the page select of the last page written.
      if (!IsWord(r) || (r.group == Group::Main && r.number == PageSelect())) return;
      if (Word(Chip(r)) != own.value) {
        Broken(name, "counted " + id + " written, but the chip holds " + Hex(Chip(r)) +
                         " there instead of " + Hex(own.value));
      }
    } else if (own.kind == WriteKind::Bytes) {
      const std::vector<uint8_t> chip = board_->BytePage(r.number);
      for (size_t k = 0; k < own.bytes.size(); ++k) {
        if (!own.fromBox[k] && !stagedExact) continue;
        if (k >= chip.size() || chip[k] != own.bytes[k]) {
          Broken(name, "counted " + id + " written, but the chip's byte " + std::to_string(k) +
                           " is " + (k < chip.size() ? Hex(chip[k]) : "missing") + " instead of " +
                           Hex(own.bytes[k]));
          return;
        }
      }
    } else if (own.kind == WriteKind::IdCode || own.kind == WriteKind::IdCode4) {
      const std::vector<uint8_t> want = IdCodeOf(step);
      const std::vector<uint8_t> chip = board_->Id();
      if (chip.size() < want.size() || !std::equal(want.begin(), want.end(), chip.begin())) {
        Broken(name, "counted the ID written, but the chip's ID code is not the settings'");
      }
    }
  }

  void LoadAll(bool changedOnly) {
    const std::string name = changedOnly ? "Load changed only" : "Load All";
    for (int i = 0; i < 10; ++i) EditRandomly(*PickOf(writable_));
    const std::vector<PlannedWrite> plan = PlanNow(changedOnly);
    const Before before = Take();
    Timed(name, [&] { changedOnly ? ops_.LoadChanged() : ops_.LoadAll(); });
    CheckLanded(name, before);
    CheckSettingsKept(name, before);
    CheckLoadSteps(name, plan, !changedOnly);
    if (changedOnly && ops_.LastResult() == OpResult::Ok) CheckAllLoaded(name);
  }

  void VerifyChip() {
    const std::string name = "Verify";
    for (int i = 0; i < 10; ++i) EditRandomly(*PickOf(writable_));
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

  // Each status field comes from a word the chip sent for its register, the fields of
  // one register from one word; a reading that went well has every status register.
  void CheckStatusReading(const StatusReading& reading, const Before& before) {
    const std::string name = "status";
    if (ops_.LastResult() == OpResult::Ok && !reading.ok) {
      Broken(name, "succeeded, but its reading failed at " + reading.failedRegister);
    }
    std::vector<std::string> ids;
    for (const StatusValue& v : reading.values) {
      if (ids.empty() || ids.back() != v.registerId) ids.push_back(v.registerId);
    }
    if (reading.ok && ids.size() != StatusRegisters().size()) {
      Broken(name, "read well, but has " + std::to_string(ids.size()) + " of " +
                       std::to_string(StatusRegisters().size()) + " status registers");
    }
    for (const std::string& id : ids) {
      std::vector<std::pair<const StatusValue*, const StatusField*>> fields;
      std::string shown;
      for (const StatusValue& v : reading.values) {
        if (v.registerId != id) continue;
        const auto& status = FindRegisterById(id)->status;
        const auto f = std::find_if(status.begin(), status.end(),
                                    [&](const StatusField& s) { return s.label == v.label; });
        if (f == status.end()) {
          Broken(name, "reported a field " + v.label + " that " + id + " does not have");
          continue;
        }
        fields.emplace_back(&v, &*f);
        shown += (shown.empty() ? "" : " ") + v.label + "=" + std::to_string(v.value);
      }
      CheckSent(
          name, id, shown,
          [&](int32_t word) {
            return std::all_of(fields.begin(), fields.end(), [&](const auto& vf) {
              return FieldValue(*vf.second, word) == vf.first->value;
            });
          },
          before);
    }
  }

  // A run with readings took each from a word the chip sent, and so did its "Cal. OK"
  // lines; a run without readings shows none; one that went well left its record.
  void CheckInitRf(const Before& before, size_t historyBefore) {
    const std::string name = "Init RF";
    const auto& records = ops_.History().Records();
    const std::string& log = panel_.Log();
    const bool calLines = log.find("Cal. ") != std::string::npos;
    if (records.size() == historyBefore || !records.back().HasReadings()) {
      if (ops_.LastResult() == OpResult::Ok) Broken(name, "reported done without readings");
      if (calLines) Broken(name, "shows calibration lines without readings: " + log);
      return;
    }
    const CalibrationRecord& rec = records.back();
    const auto sent = [&](const char* id, std::vector<std::pair<const char*, int64_t>> fields) {
      std::string shown;
      for (const auto& [field, value] : fields)
        shown += (shown.empty() ? "" : " ") + std::string(field) + "=" + std::to_string(value);
      CheckSent(
          name, id, shown,
          [&](int32_t word) {
            return std::all_of(fields.begin(), fields.end(), [&](const auto& fv) {
              return StatusOf(id, fv.first, word) == fv.second;
            });
          },
          before);
    };
    sent("0E", {{"FB", rec.fb}, {"FBCF", rec.fbcf}});
    sent("PA0A", {{"VCB", rec.vcb}, {"VCCF", rec.vccf}});
    sent("PA03", {{"RLM", rec.rlm}, {"RHM", rec.rhm}});
    for (int vb : rec.vb) {
      if (rec.vbcf == 0) {
        sent("0E", {{"VB", vb}, {"VBCF", 0}});
      } else {
        sent("0E", {{"VB", vb}});
      }
    }
    // The calibration enables as the mode control read back after each calibration.
    const auto mode = [&](std::vector<std::pair<const char*, size_t>> fields) {
      std::string shown;
      for (const auto& [field, k] : fields)
        shown += (shown.empty() ? "" : " ") + std::string(field) + "=" + ops_.CalResults[k];
      CheckSent(
          name, "0F", shown,
          [&](int32_t word) {
            return std::all_of(fields.begin(), fields.end(), [&](const auto& fk) {
              const auto& runs = FieldByName("0F", fk.first).field.runs;
              const int64_t bit = Extract(runs, [&](const BitRun&) { return word; });
              return std::to_string(bit) == ops_.CalResults[fk.second];
            });
          },
          before);
    };
    mode({{"FBC", 0}, {"VCC", 1}, {"RSSC", 2}});
    mode({{"VBC", 3}});
    // The lines the user reads say what the chip sent.
    const std::regex line(R"((FB|VC|VB) Cal\. (OK|Fail),(FB|VCB|VB)=([0-9,]+))");
    int lines = 0;
    for (auto m = std::sregex_iterator(log.begin(), log.end(), line); m != std::sregex_iterator();
         ++m, ++lines) {
      const std::string what = (*m)[1], flag = (*m)[2] == "OK" ? "0" : "1", values = (*m)[4];
      if (what == "FB") sent("0E", {{"FB", std::stoi(values)}, {"FBCF", flag == "1"}});
      if (what == "VC") sent("PA0A", {{"VCB", std::stoi(values)}, {"VCCF", flag == "1"}});
      if (what == "VB") {
        std::stringstream list(values);
        for (std::string vb; std::getline(list, vb, ',');) {
          if (flag == "0") {
            sent("0E", {{"VB", std::stoi(vb)}, {"VBCF", 0}});
          } else {
            sent("0E", {{"VB", std::stoi(vb)}});
          }
        }
      }
    }
    if (lines != 3)
      Broken(name, "has readings, but shows " + std::to_string(lines) + " Cal. lines");
    std::smatch rl, rh;
    if (std::regex_search(log, rl, std::regex("RLM=([0-9]+)")) &&
        std::regex_search(log, rh, std::regex("RHM=([0-9]+)"))) {
      sent("PA03", {{"RLM", std::stoi(rl[1])}, {"RHM", std::stoi(rh[1])}});
    } else {
      Broken(name, "has readings, but shows no RLM or RHM line");
    }
  }

  template <class Fn>
  void Timed(const std::string& name, Fn&& fn) {
    operation_ = name;
    const auto real = RealClock::now();
    const auto waited = clock_.Now();
    fn();
    if ((RealClock::now() - real) + (clock_.Now() - waited) > kOperationBound) {
      Broken(name, "ran past its bound");
    }
  }

  void RandomOperation() {
    ++step_;
    const int warnings = host_.warnings;
    std::vector<const RegisterDesc*> readable;
    writable_.clear();
    for (const RegisterDesc& r : RegisterTable()) {
      if (!IsWord(r)) continue;
      // The page select and the mode control steer the chip, and the synthesizer
      // registers follow the RF frequency box (Init RF sets them from it): they are
      // written by Load All and Init RF, not edited at random.
      if (r.group == Group::Main &&
          (r.number == PageSelect() || r.number == 0x0F || r.number == 0x01 || r.number == 0x02)) {
        continue;
      }
      if (r.writable && r.group != Group::Main) writable_.push_back(&r);
      if (r.writable && r.group == Group::Main && r.number < 0x08) writable_.push_back(&r);
      if (r.readable) readable.push_back(&r);
    }
    const int kind = Pick(100);
    if (kind < 30) {
      const RegisterDesc& r = *PickOf(writable_);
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
      LoadAll(true);
    } else if (kind < 67 && step_ % 4 == 3) {
      VerifyChip();
    } else if (kind < 67) {
      LoadAll(false);
    } else if (kind < 72) {
      const Before before = Take();
      const size_t history = ops_.History().Records().size();
      Timed("Init RF", [&] { ops_.InitRF(); });
      // What Init RF changes it puts back; its calibration enables never stay set.
      CheckSettingsKept("Init RF", before);
      CheckInitRf(before, history);
    } else if (kind < 80) {
      const int strobe = Pick(8);
      const std::string name = "strobe " + std::to_string(strobe);
      const Before before = Take();
      Timed(name, [&] { ops_.Strobe(strobe); });
      CheckLanded(name, before);
      CheckSettingsKept(name, before);
      if (ops_.LastResult() == OpResult::Ok && board_->StrobeState() != strobe) {
        Broken(name,
               "reported done, but the chip is in state " + std::to_string(board_->StrobeState()));
      }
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
      CheckStatusReading(reading, before);
    }
    CheckStatusText(operation_, warnings);
    CheckChipState(operation_);
    // A board that was lost is looked for again, as the user would.
    if (!ops_.link().DeviceFound) {
      const int scanWarnings = host_.warnings;
      Scan();
      CheckStatusText("Auto Scan after " + operation_, scanWarnings);
      CheckChipState("Auto Scan after " + operation_);
    }
  }

  int seed_;
  const Line& line_;
  std::string operation_;  // the last operation run
  std::mt19937 random_;
  std::mt19937 later_;  // draws added since the first seeds were kept
  std::string faults_;
  rfreg::testing::WaitOnlyClock clock_;
  std::unique_ptr<sim::Board> board_;
  Document document_;
  Panel& panel_ = document_.panel();
  SilentHost host_;
  Operations ops_{panel_, host_};
  int step_ = 0;
  std::vector<const RegisterDesc*> writable_;
  std::vector<std::string> broken_;
};

const OpenCase* Open(int seed, const Line& line) {
  for (const OpenCase& c : kOpenCases) {
    if (c.seed == seed && std::string_view(c.line) == line.name) return &c;
  }
  return nullptr;
}

// `fixed`: the seeds of the fixed run, which leaves the open cases out.
void RunSeeds(const std::vector<int>& seeds, bool fixed) {
  for (const Line& line : kLines) {
    if (!gSettings.line.empty() && gSettings.line != line.name) continue;
    Counts counts;
    int run = 0;
    for (int seed : seeds) {
      if (const OpenCase* open = Open(seed, line); fixed && open != nullptr) {
        std::cout << "left out: seed " << seed << " on " << line.name
                  << ", still open: " << open->showed << "\n";
        continue;
      }
      Campaign campaign(seed, line);
      for (const std::string& broken : campaign.Run(counts)) ADD_FAILURE() << broken;
      ++run;
    }
    std::cout << "fault campaign, " << line.name << ": " << run << " seeds, " << counts.operations
              << " operations, " << counts.faults << " faults injected, " << counts.failures
              << " operations reported a failure\n";
  }
}

TEST(FaultCampaign, Seeds) {
  std::vector<int> seeds;
  for (int s = gSettings.first; s < gSettings.first + gSettings.count; ++s) seeds.push_back(s);
  RunSeeds(seeds, !gSettings.given);
}

TEST(FaultCampaign, RegressionSeeds) {
  std::vector<int> seeds;
  for (const RegressionCase& c : kRegressionSeeds) seeds.push_back(c.seed);
  RunSeeds(seeds, true);
}

}  // namespace
}  // namespace rfreg

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const auto known = [](const std::string& name) {
    return std::any_of(rfreg::kLines.begin(), rfreg::kLines.end(),
                       [&](const rfreg::Line& l) { return name == l.name; });
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seeds" && hasValue) {
      rfreg::gSettings.count = std::atoi(argv[++i]);
      rfreg::gSettings.given = true;
    } else if (arg == "--first" && hasValue) {
      rfreg::gSettings.first = std::atoi(argv[++i]);
      rfreg::gSettings.given = true;
    } else if (arg == "--seed" && hasValue) {
      rfreg::gSettings.first = std::atoi(argv[++i]);
      rfreg::gSettings.count = 1;
      rfreg::gSettings.given = true;
    } else if (arg == "--line" && hasValue && known(argv[i + 1])) {
      rfreg::gSettings.line = argv[++i];
    } else if (arg == "--trace") {
      rfreg::gSettings.trace = true;
    } else {
      std::cerr << "usage: fault_campaign [--seeds N] [--first S] [--seed S]"
                   " [--line paced|unpaced|'latency 16:8'] [--trace]\n";
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
