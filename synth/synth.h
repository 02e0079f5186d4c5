// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer calculator: crystal, compare and RF frequencies (MHz) of the
// fractional-N and integer-N columns give the R and N counters, the synthesizer
// fields of registers 0x01, 0x02, 0x05 and 0x06, and the TX deviation display.
#pragma once

#include <string>

#include "model/panel.h"

namespace rfreg {

// Runs CalcSynthesizer on every Change of a frequency box (and ShowTxDeviation
// after a compare box) and ShowTxDeviation after every run of the TX I rule.
void AttachCalculator(Panel& panel);

void CalcSynthesizer(Panel& panel);
void ShowTxDeviation(Panel& panel);

// A number as the counter and deviation labels show it: at most 15 significant
// digits, no trailing zeros ("1", "33.84375", "201.333333333333").
std::string LabelNumber(double value);

}  // namespace rfreg
