// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's working: the RF frequency that registers 0x01, 0x02, 0x05 and
// 0x06 really make, read from their fields as the chip uses them, set against the
// frequencies typed into the calculator, with a warning in words wherever the
// registers cannot do what was typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/panel.h"

namespace rfreg {

// The calculator's two columns: 0 fractional-N, 1 integer-N.
enum class SynthColumn { Fractional = 0, Integer = 1 };

// Frequencies are kept in whole micro-hertz so that every sum and difference is exact.
struct SynthColumnWorking {
  double rfRequestedMhz = 0;  // the RF box, read as the calculator reads it, to the micro-hertz
  // False when a frequency or a result is out of range: only the warnings tell.
  bool workedOut = false;
  int64_t rfSynthMicroHz = 0;         // what the registers make
  int64_t errorMicroHz = 0;           // synthesized minus requested
  std::optional<double> errorPpm;     // none when the requested frequency is 0
  int64_t stepMicroHz = 0;            // between neighbouring settings of N
  int r = 0;                          // the divider the registers set (RFC + 1, RIC + 1)
  double n = 0;                       // the multiplier they set (IP[8:0] + FP / 65536, IA)
  std::vector<std::string> warnings;  // sentences, in the order the chip meets them
};

struct SynthWorking {
  SynthColumnWorking fractional;
  SynthColumnWorking integer;
};

// "Fractional-N", "Integer-N".
const char* SynthColumnName(SynthColumn column);

SynthColumnWorking WorkOutSynthColumn(const Panel& panel, SynthColumn column);
SynthWorking WorkOutSynth(const Panel& panel);
// The list slots of the registers the working reads; besides them it reads only the
// frequency boxes.
std::vector<int> SynthWorkingSlots(const Panel& panel);

// Largest frequency worked out, in MHz; anything above cannot be held to the micro-hertz.
inline constexpr double kSynthMaxMhz = 1e6;

// Texts of the working (C rules, whatever the locale).
// MHz to the hertz, always six decimals: "433.919922".
std::string SynthMhzText(int64_t microHz);
// Hz to the micro-hertz without trailing zeros: "-78.125", "195.3125", "0".
std::string SynthHzText(int64_t microHz);
// Parts per million to three decimals without trailing zeros: "-0.18", "0".
std::string SynthPpmText(double ppm);

}  // namespace rfreg
