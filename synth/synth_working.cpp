// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_working.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "model/fields.h"
#include "model/text.h"

namespace rfreg {

namespace {

// Crystal (micro-hertz) times N in 1/65536 steps needs more than 64 bits.
__extension__ typedef __int128 Wide;

// The field boxes the calculator writes, per column: R = divider field + 1, and N =
// integer part + fraction / fractionScale.
struct ColumnFields {
  const char* index;     // suffix of the column's frequency boxes
  const char* name;      // how the warnings and the command line name the column
  const char* divider;   // RFC[3:0] or RIC[11:0]
  const char* integer;   // IP[8:0] or IA[14:0]
  const char* fraction;  // FP[15:0], or nullptr for integer-N
  int64_t fractionScale;
};

constexpr ColumnFields kColumns[] = {
    {"0", "Fractional-N", "Text_PLL6_12", "Text_IP_0", "Text_FP_0", 65536},
    {"1", "Integer-N", "Text_PLL6_0", "Text_PLL5_0", nullptr, 1},
};

constexpr int64_t kMaxMicroHz = 1'000'000'000'000'000'000;  // kSynthMaxMhz in micro-hertz

// A field as the chip sees it: its bits in the register image, not the text of its box
// (the box of IP shows the whole integer part, the register keeps nine bits of it).
struct RegisterField {
  const RegisterDesc* reg;
  const FieldDesc* field;

  int64_t Bits(const RegisterImage& image) const {
    return Extract(field->runs, [&](const BitRun&) { return RegisterCell(image, *reg); });
  }
  int64_t Max() const { return FieldMax(*field); }
  // "IP[8:0]": the name label up to its first blank.
  std::string Title() const { return field->label.substr(0, field->label.find(' ')); }
  std::string ShortName() const { return FieldShortName(*field); }
};

RegisterField FieldOfBox(const Panel& panel, const char* box) {
  const Control& c = panel.Get(box);
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(c.reg)];
  return {&r, &r.fields[static_cast<size_t>(c.field)]};
}

// The number in a frequency box, read as the calculator reads it, in micro-hertz;
// none when it is negative or too large to be held exactly.
std::optional<int64_t> TypedMicroHz(const Panel& panel, const std::string& box, double* mhz) {
  *mhz = LeadingNumber(panel.Get(box).text);
  if (!std::isfinite(*mhz) || *mhz < 0 || *mhz > kSynthMaxMhz) return std::nullopt;
  return std::llround(*mhz * 1e12);
}

// Nearest whole quotient, halves away from zero; `den` is positive.
Wide RoundedQuotient(Wide num, Wide den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

std::string Decimal(int64_t n) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  return std::string(buf, end);
}

// A value held as value * 10^scale, written with `decimals` digits after the point,
// rounded halves away from zero; trailing zeros dropped when `trim`.
std::string ScaledText(int64_t value, int scale, int decimals, bool trim) {
  int64_t divisor = 1;
  for (int i = decimals; i < scale; ++i) divisor *= 10;
  int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const auto q = static_cast<int64_t>(RoundedQuotient(value, divisor));
  const uint64_t magnitude = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
  std::string text = (q < 0 ? "-" : "") + Decimal(static_cast<int64_t>(magnitude / unit));
  if (decimals == 0) return text;
  std::string fraction = Decimal(static_cast<int64_t>(magnitude % unit));
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  if (trim) fraction.erase(fraction.find_last_not_of('0') + 1);
  return fraction.empty() ? text : text + "." + fraction;
}

// A frequency typed or really used, in MHz to the hertz: "5", "4.375", "4.266667".
std::string MhzShort(int64_t microHz) {
  return ScaledText(microHz, 12, 6, true);
}

// A quotient of two typed frequencies as a reader would write it: "2.4", "2416".
std::string RatioText(int64_t num, int64_t den) {
  char buf[32];
  const double ratio = static_cast<double>(num) / static_cast<double>(den);
  const auto end = std::to_chars(buf, buf + sizeof buf, ratio, std::chars_format::general, 10).ptr;
  return std::string(buf, end);
}

// Why the divider the registers set is not crystal / compare, if it is not.
std::string DividerWarning(int64_t crystal, int64_t compare, int r, const RegisterField& divider) {
  const int64_t wanted = crystal / compare;
  const int64_t rMax = divider.Max() + 1;
  const std::string ratio = "Crystal / compare = " + RatioText(crystal, compare);
  std::string reason;
  if (crystal < compare) {
    reason = ratio + " is below 1: with R = " + Decimal(r);
  } else if (crystal % compare != 0) {
    reason = ratio + " is not whole: with R = " + Decimal(r);
  } else if (wanted > rMax) {
    reason = "R = " + Decimal(wanted) + " does not fit " + divider.Title() + " (R up to " +
             Decimal(rMax) + "): with R = " + Decimal(r);
  } else if (wanted != r) {
    reason = "The registers hold R = " + Decimal(r) + ", not " + Decimal(wanted) + ": with it";
  } else {
    return "";
  }
  const auto used = static_cast<int64_t>(RoundedQuotient(crystal, r));
  return reason + " the compare frequency is " + MhzShort(used) + " MHz, not " + MhzShort(compare) +
         " MHz.";
}

// Why the multiplier the registers set cannot be RF / compare, if it cannot.
std::string MultiplierWarning(int64_t rf, int64_t compare, int64_t integerBits,
                              const RegisterField& integer, bool fractional) {
  const int64_t whole = rf / compare;
  const std::string held = integer.ShortName() + " = " + Decimal(integerBits) + " is used.";
  const std::string n = "N = " + RatioText(rf, compare);
  if (whole > integer.Max()) {
    return n + " does not fit " + integer.Title() + " (" + (fractional ? "integer part " : "") +
           "up to " + Decimal(integer.Max()) + "): " + held;
  }
  if (!fractional && rf % compare != 0) return n + " is not whole: " + held;
  return "";
}

void Warn(SynthColumnWorking& w, std::string text) {
  if (!text.empty()) w.warnings.push_back(std::move(text));
}

}  // namespace

SynthColumnWorking WorkOutSynthColumn(const Panel& panel, SynthColumn column) {
  const ColumnFields& fields = kColumns[static_cast<int>(column)];
  const std::string index = fields.index;
  SynthColumnWorking w;

  const RegisterField divider = FieldOfBox(panel, fields.divider);
  const RegisterField integer = FieldOfBox(panel, fields.integer);
  const int64_t integerBits = integer.Bits(panel.image);
  const int64_t fractionBits =
      fields.fraction != nullptr ? FieldOfBox(panel, fields.fraction).Bits(panel.image) : 0;
  w.r = static_cast<int>(divider.Bits(panel.image)) + 1;
  w.n = static_cast<double>(integerBits) +
        static_cast<double>(fractionBits) / static_cast<double>(fields.fractionScale);

  double crystalMhz = 0;
  double compareMhz = 0;
  const auto crystal = TypedMicroHz(panel, "crystal_freq_" + index, &crystalMhz);
  const auto compare = TypedMicroHz(panel, "compare_freq_" + index, &compareMhz);
  const auto rf = TypedMicroHz(panel, "RF_freq_" + index, &w.rfRequestedMhz);

  const Wide scale = fields.fractionScale;
  const Wide synth = crystal
                         ? RoundedQuotient(Wide{*crystal} * (integerBits * scale + fractionBits),
                                           Wide{w.r} * scale)
                         : 0;
  if (!crystal || !compare || !rf || synth > kMaxMicroHz) {
    w.warnings.push_back("Frequencies below 0 or above " + Decimal(std::llround(kSynthMaxMhz)) +
                         " MHz are not worked out.");
    return w;
  }
  w.workedOut = true;
  // The decimal the box holds, not the reading's last bits: 433.92, not 433.91999999999996.
  w.rfRequestedMhz = static_cast<double>(*rf) / 1e12;
  w.rfSynthMicroHz = static_cast<int64_t>(synth);
  w.errorMicroHz = w.rfSynthMicroHz - *rf;
  if (*rf != 0) {
    w.errorPpm = static_cast<double>(w.errorMicroHz) / static_cast<double>(*rf) * 1e6;
  }
  w.stepMicroHz = static_cast<int64_t>(RoundedQuotient(*crystal, Wide{w.r} * scale));

  if (*compare == 0) {
    w.warnings.push_back("Compare frequency is 0: R and N keep their last values.");
    return w;
  }
  Warn(w, DividerWarning(*crystal, *compare, w.r, divider));
  Warn(w, MultiplierWarning(*rf, *compare, integerBits, integer, fields.fraction != nullptr));
  return w;
}

const char* SynthColumnName(SynthColumn column) {
  return kColumns[static_cast<int>(column)].name;
}

SynthWorking WorkOutSynth(const Panel& panel) {
  return {WorkOutSynthColumn(panel, SynthColumn::Fractional),
          WorkOutSynthColumn(panel, SynthColumn::Integer)};
}

std::vector<int> SynthWorkingSlots(const Panel& panel) {
  std::vector<int> slots;
  for (const ColumnFields& fields : kColumns) {
    for (const char* box : {fields.divider, fields.integer, fields.fraction}) {
      if (box == nullptr) continue;
      const int slot = FieldOfBox(panel, box).reg->slot;
      if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
    }
  }
  return slots;
}

std::string SynthMhzText(int64_t microHz) {
  return ScaledText(microHz, 12, 6, false);
}

std::string SynthHzText(int64_t microHz) {
  return ScaledText(microHz, 6, 6, true);
}

std::string SynthPpmText(double ppm) {
  char buf[400];  // fixed notation of the largest double
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, ppm, std::chars_format::fixed, 3);
  if (error != std::errc{}) return "";
  std::string text(buf, end);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

}  // namespace rfreg
