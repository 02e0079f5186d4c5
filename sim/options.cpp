// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "sim/hex.h"

namespace sim {
namespace {

// The commands a fault may name; ParseFault matches CMD against them exactly, so lower-case names
// are refused.
constexpr std::array<std::string_view, 18> kCommands = {"T",  "D",  "S0", "S1", "S2", "WS",
                                                        "WC", "RC", "WB", "RB", "RI", "RH",
                                                        "WI", "WH", "F",  "WF", "RF", "*"};

// One fault kind as written on the command line; `timed` kinds must carry =MS and the others must
// not.
struct KindName {
  std::string_view name;
  Fault::Kind kind;
  bool timed;  // written KIND=MS
};
constexpr std::array<KindName, 10> kKindNames = {{{"silent", Fault::Silent, false},
                                                 {"nak", Fault::Nak, false},
                                                 {"short", Fault::Short, false},
                                                 {"garbage", Fault::Garbage, false},
                                                 {"crlf", Fault::CrLf, false},
                                                 {"echo", Fault::Echo, false},
                                                 {"late", Fault::Late, true},
                                                 {"split", Fault::Split, true},
                                                 {"flood", Fault::Flood, true},
                                                 {"dup", Fault::Dup, true}}};
// IsFlip compares this exactly, so only a lower-case prefix marks a flip; "FLIP=..." is parsed as
// a fault and refused as an unknown kind.
constexpr std::string_view kFlipPrefix = "flip=";
// An adapter's latency timer is set in whole milliseconds, 1 to 255.
constexpr int kLatencyMax = 255;
// Shown in the message for an unknown kind; it is separate text from kKindNames, so a new kind
// goes into both.
constexpr std::string_view kKinds =
    "silent, nak, short, garbage, crlf, echo, late=MS, split=MS, flood=MS, dup=MS";

// The whole text must be a number with no sign: empty text, "+3", "3ms", "-1" or a value past
// int's range all give nothing.
std::optional<int> ParseCount(std::string_view text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

// A whole number, a sign allowed, so that a negative one is refused by its range.
std::optional<int> ParseInt(std::string_view text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Casts through unsigned char, since toupper on a negative char value is undefined.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Trims spaces, tabs, CR and LF from both ends, so CRLF files and lists such as "fb, vc" parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// Trace of "late=40:RB:3": kind "late=40", cmd "RB", name "late" and timed, ms 40, nth 3. Without
// a third field f.nth keeps Fault's default.
std::optional<Fault> ParseFault(std::string_view text, std::string& error) {
  const auto bad = [&](const std::string& why) -> std::optional<Fault> {
    error = "bad fault '" + std::string(text) + "': " + why;
    return std::nullopt;
  };
  const size_t c1 = text.find(':');
  if (c1 == std::string_view::npos) return bad("expected KIND:CMD[:N]");
  const std::string_view kind = text.substr(0, c1);
  std::string_view rest = text.substr(c1 + 1);
  const size_t c2 = rest.find(':');
  const std::string_view cmd = rest.substr(0, c2);

  Fault f;
  const size_t eq = kind.find('=');
  const std::string_view name = kind.substr(0, eq);
  const bool timed = eq != std::string_view::npos;
  const auto entry = std::find_if(kKindNames.begin(), kKindNames.end(),
                                  [&](const KindName& k) { return k.name == name; });
  // A timed kind without =MS gets its own hint; an untimed one given =MS, as "nak=5", falls to
  // unknown kind.
  if (entry == kKindNames.end() || entry->timed != timed) {
    if (entry != kKindNames.end() && entry->timed)
      return bad(std::string(name) + " needs a time in ms, as " + std::string(name) + "=MS");
    return bad("unknown kind (" + std::string(kKinds) + ")");
  }
  f.kind = entry->kind;
  if (timed) {
    // "late=" with nothing after the = is refused here, as is a negative time.
    auto ms = ParseCount(kind.substr(eq + 1));
    if (!ms) return bad(std::string(name) + " needs a time in ms, as " + std::string(name) + "=MS");
    f.ms = *ms;
  }

  bool known = false;
  for (auto c : kCommands) known = known || c == cmd;
  if (!known) return bad("unknown command '" + std::string(cmd) + "'");
  f.cmd = std::string(cmd);

  if (c2 != std::string_view::npos) {
    auto n = ParseCount(rest.substr(c2 + 1));
    // Anything after a second colon, even an empty field, must be a number of 1 or more:
    // "silent:T:0" and "silent:T:" are refused.
    if (!n || *n < 1) return bad("N must be a frame number from 1");
    f.nth = *n;
  }
  return f;
}

bool IsFlip(std::string_view faultText) {
  // substr clamps its length, so text shorter than the prefix just compares unequal.
  return faultText.substr(0, kFlipPrefix.size()) == kFlipPrefix;
}

std::optional<BitFlip> ParseFlip(std::string_view text, std::string& error) {
  const auto bad = [&](const std::string& why) -> std::optional<BitFlip> {
    error = "bad fault '" + std::string(text) + "': " + why;
    return std::nullopt;
  };
  // Only the part after the prefix is upper-cased, and the clamp keeps substr in range for short
  // text; the prefix itself is checked just after.
  const std::string upper = Upper(text.substr(std::min(text.size(), kFlipPrefix.size())));
  const size_t colon = upper.find(':');
  if (!IsFlip(text) || colon == std::string::npos) return bad("expected flip=REG:BIT");
  std::string_view reg = std::string_view(upper).substr(0, colon);
  BitFlip flip;
  int count = Chip::kMainCount;
  // A page register is PA or PB plus two hex digits, four characters in all; any other form is
  // tried as a main register.
  if (reg.size() == 4 && reg.substr(0, 2) == "PA") {
    flip.space = BitFlip::PageA;
    count = Chip::kPageACount;
  } else if (reg.size() == 4 && reg.substr(0, 2) == "PB") {
    flip.space = BitFlip::PageB;
    count = Chip::kPageBCount;
  }
  if (flip.space != BitFlip::Main) reg.remove_prefix(2);
  // The remaining text must be exactly two digits: "PA0F" leaves "0F" = 15, while "0F0" gives
  // nothing.
  const auto index = reg.size() == 2 ? hex::Number(reg) : std::nullopt;
  // Main registers 08 and 09 are refused even though they lie below the count.
  const bool window = flip.space == BitFlip::Main && index && (*index == 8 || *index == 9);
  if (!index || static_cast<int>(*index) >= count || window)
    return bad("REG is 00..0F (not the windows 08, 09), PA00..PA0F or PB00..PB14");
  flip.index = static_cast<int>(*index);
  // On page B the bit range follows the register's byte count from Chip::BytePageSize: a register
  // of 3 bytes takes BIT 0..23. Otherwise BIT is 0..15.
  const size_t bytes = flip.space == BitFlip::PageB ? Chip::BytePageSize(flip.index) : size_t{0};
  const int bits = bytes > 0 ? static_cast<int>(bytes * 8) : 16;
  const auto bit = ParseCount(std::string_view(upper).substr(colon + 1));
  if (!bit || *bit >= bits)
    return bad("BIT is 0.." + std::to_string(bits - 1) + " for this register");
  flip.bit = *bit;
  return flip;
}

// "16" gives 16 ms with no jitter, "16:4" adds up to 4 ms; "16:", "0" and empty text are refused.
std::optional<LatencyTimer> ParseLatency(std::string_view text, std::string& error) {
  const auto bad = [&](const std::string& why) -> std::optional<LatencyTimer> {
    error = "bad latency '" + std::string(text) + "': " + why;
    return std::nullopt;
  };
  const size_t colon = text.find(':');
  const auto ms = ParseInt(text.substr(0, colon));
  if (!ms) return bad("expected MS[:JITTER], whole milliseconds");
  if (*ms < 1 || *ms > kLatencyMax) return bad("MS is 1.." + std::to_string(kLatencyMax));
  LatencyTimer timer;
  timer.ms = *ms;
  if (colon != std::string_view::npos) {
    const auto jitter = ParseInt(text.substr(colon + 1));
    if (!jitter) return bad("expected MS[:JITTER], whole milliseconds");
    if (*jitter < 0 || *jitter > kLatencyMax)
      return bad("JITTER is 0.." + std::to_string(kLatencyMax));
    timer.jitterMs = *jitter;
  }
  return timer;
}

// Items are split at commas, trimmed, then matched case-sensitively; an empty item, as in "fb," or
// an empty list, is refused. A later vb@IP replaces an earlier one.
bool ParseCalFail(std::string_view text, Options& opts, std::string& error) {
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    if (item == "fb")
      opts.failFb = true;
    else if (item == "vc")
      opts.failVc = true;
    else if (item == "vb")
      opts.failVb = true;
    else if (item.substr(0, 3) == "vb@" && ParseCount(item.substr(3)))
      opts.failVbAtIp = *ParseCount(item.substr(3));
    else {
      error = "bad calibration '" + std::string(item) + "' (fb, vc, vb, vb@IP)";
      return false;
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Lower-case digits pass because the text is upper-cased first; "12ab" gives 0x12, 0xAB, then zero
// bytes up to Chip::kIdSize. Empty text and an odd digit count are refused.
std::optional<std::vector<uint8_t>> ParseId(std::string_view text, std::string& error) {
  const std::string upper = Upper(text);
  auto bytes = hex::Bytes(upper);
  if (!bytes || bytes->empty() || bytes->size() > Chip::kIdSize) {
    error = "bad ID '" + std::string(text) + "': expected 2 to 16 hex digits, an even count";
    return std::nullopt;
  }
  bytes->resize(Chip::kIdSize, 0);
  return bytes;
}

std::optional<std::vector<uint8_t>> ParseFifoText(std::string_view text, std::string& error) {
  std::vector<uint8_t> out;
  // Counts blank lines too, so an error names the line as the file numbers it.
  int lineNo = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    // The last line needs no newline: without one the whole rest is taken and the loop ends.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    if (line.empty()) continue;
    // The 0x prefix is only removed when digits follow, so a bare "0x" fails as not a hex byte.
    if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X'))
      line.remove_prefix(2);
    // After the prefix at most two digits are taken: "0x7" gives 7, "100" is refused.
    auto v = line.size() <= 2 ? hex::Number(Upper(line)) : std::nullopt;
    if (!v) {
      error = "line " + std::to_string(lineNo) + ": not a hex byte";
      return std::nullopt;
    }
    // Checked before each push, so a full FIFO refuses only a further byte, not the one that fills
    // it.
    if (out.size() == Chip::kFifoSize) {
      error = "more than 64 bytes";
      return std::nullopt;
    }
    out.push_back(static_cast<uint8_t>(*v));
  }
  // Zero-filled to Chip::kFifoSize, so the board always gets a full FIFO.
  out.resize(Chip::kFifoSize, 0);
  return out;
}

}  // namespace sim
