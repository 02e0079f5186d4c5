// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_working.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/fields.h"
#include "model/text.h"

namespace rfreg {

namespace {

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

// Nearest whole quotient, halves away from zero; `den` is positive. Never overflows.
int64_t RoundedQuotient(int64_t num, int64_t den) {
  const int64_t q = num / den;
  const int64_t rest = num % den < 0 ? -(num % den) : num % den;
  if (rest < den - rest) return q;
  return num < 0 ? q - 1 : q + 1;
}

// a * b / d to the nearest whole number, halves up; none when that needs more than 64
// bits. The product itself may need up to 128 (crystal in micro-hertz times N in 1/65536
// steps), so it is formed from 32-bit halves and divided a bit at a time.
std::optional<uint64_t> ScaledQuotient(uint64_t a, uint64_t b, uint64_t d) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t low = aLo * bLo;
  const uint64_t mid1 = aHi * bLo + (low >> 32);
  const uint64_t mid2 = aLo * bHi + (mid1 & 0xFFFFFFFFu);
  const uint64_t hi = aHi * bHi + (mid1 >> 32) + (mid2 >> 32);
  const uint64_t lo = (mid2 << 32) | (low & 0xFFFFFFFFu);
  if (hi >= d) return std::nullopt;  // the quotient has more than 64 bits
  uint64_t q = 0;
  uint64_t rest = hi;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (rest >> 63) != 0;
    rest = (rest << 1) | ((lo >> bit) & 1);
    q <<= 1;
    if (carry || rest >= d) {
      rest -= d;
      q |= 1;
    }
  }
  if (rest >= d - rest) {
    if (q == UINT64_MAX) return std::nullopt;
    ++q;
  }
  return q;
}

// A value held as value * 10^scale, written with `decimals` digits after the point,
// rounded halves away from zero; trailing zeros dropped when `trim`.
std::string ScaledText(int64_t value, int scale, int decimals, bool trim) {
  int64_t divisor = 1;
  for (int i = decimals; i < scale; ++i) divisor *= 10;
  int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const int64_t q = RoundedQuotient(value, divisor);
  const uint64_t magnitude = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
  std::string text = (q < 0 ? "-" : "") + DecimalText(static_cast<int64_t>(magnitude / unit));
  if (decimals == 0) return text;
  std::string fraction = DecimalText(static_cast<int64_t>(magnitude % unit));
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
  return NumberText(static_cast<double>(num) / static_cast<double>(den),
                    std::chars_format::general, 10);
}

// Why the divider the registers set is not crystal / compare, if it is not.
std::string DividerWarning(int64_t crystal, int64_t compare, int r, const RegisterField& divider) {
  const int64_t wanted = crystal / compare;
  const int64_t rMax = divider.Max() + 1;
  const std::string ratio = "Crystal / compare = " + RatioText(crystal, compare);
  std::string reason;
  if (crystal < compare) {
    reason = ratio + " is below 1: with R = " + DecimalText(r);
  } else if (crystal % compare != 0) {
    reason = ratio + " is not whole: with R = " + DecimalText(r);
  } else if (wanted > rMax) {
    reason = "R = " + DecimalText(wanted) + " does not fit " + divider.Title() + " (R up to " +
             DecimalText(rMax) + "): with R = " + DecimalText(r);
  } else if (wanted != r) {
    reason = "The registers hold R = " + DecimalText(r) + ", not " + DecimalText(wanted) + ": with it";
  } else {
    return "";
  }
  const int64_t used = RoundedQuotient(crystal, r);
  return reason + " the compare frequency is " + MhzShort(used) + " MHz, not " + MhzShort(compare) +
         " MHz.";
}

// Why the multiplier the registers set cannot be RF / compare, if it cannot.
std::string MultiplierWarning(int64_t rf, int64_t compare, int64_t integerBits,
                              const RegisterField& integer, bool fractional) {
  const int64_t whole = rf / compare;
  const std::string held = integer.ShortName() + " = " + DecimalText(integerBits) + " is used.";
  const std::string n = "N = " + RatioText(rf, compare);
  if (whole > integer.Max()) {
    return n + " does not fit " + integer.Title() + " (" + (fractional ? "integer part " : "") +
           "up to " + DecimalText(integer.Max()) + "): " + held;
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

  const int64_t scale = fields.fractionScale;
  // Every factor is a frequency or field bits, none negative.
  const std::optional<uint64_t> synth =
      crystal ? ScaledQuotient(static_cast<uint64_t>(*crystal),
                               static_cast<uint64_t>(integerBits * scale + fractionBits),
                               static_cast<uint64_t>(int64_t{w.r} * scale))
              : std::nullopt;
  if (!crystal || !compare || !rf || !synth || *synth > static_cast<uint64_t>(kMaxMicroHz)) {
    w.warnings.push_back("Frequencies below 0 or above " + DecimalText(std::llround(kSynthMaxMhz)) +
                         " MHz are not worked out.");
    return w;
  }
  w.workedOut = true;
  // The decimal the box holds, not the reading's last bits: 433.92, not 433.91999999999996.
  w.rfRequestedMhz = static_cast<double>(*rf) / 1e12;
  w.rfSynthMicroHz = static_cast<int64_t>(*synth);
  w.errorMicroHz = w.rfSynthMicroHz - *rf;
  if (*rf != 0) {
    w.errorPpm = static_cast<double>(w.errorMicroHz) / static_cast<double>(*rf) * 1e6;
  }
  w.stepMicroHz = RoundedQuotient(*crystal, int64_t{w.r} * scale);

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
  const std::string text = WithoutTrailingZeros(NumberText(ppm, std::chars_format::fixed, 3));
  return text == "-0" ? "0" : text;
}

}  // namespace rfreg
