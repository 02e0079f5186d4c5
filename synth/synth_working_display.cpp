// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_working_display.h"

#include <algorithm>
#include <string>

#include "synth/synth_working.h"

namespace rfreg {

namespace {

// Works out one column and fills its five labels, suffixed with the column's number. When the
// working fails, the four number labels are emptied and only the warning label explains why.
void ShowColumn(Panel& panel, SynthColumn column) {
  const SynthColumnWorking w = WorkOutSynthColumn(panel, column);
  const std::string index = std::to_string(static_cast<int>(column));
  panel.SetLabel("lbl_SynthFreq_" + index, w.workedOut ? SynthMhzText(w.rfSynthMicroHz) : "");
  panel.SetLabel("lbl_SynthError_" + index, w.workedOut ? SynthHzText(w.errorMicroHz) : "");
  // The ppm label is filled only when the column is worked out and errorPpm is present. errorPpm
  // is absent when the requested frequency is 0.
  panel.SetLabel("lbl_SynthPpm_" + index,
                 w.workedOut && w.errorPpm ? SynthPpmText(*w.errorPpm) : "");
  panel.SetLabel("lbl_SynthStep_" + index, w.workedOut ? SynthHzText(w.stepMicroHz) : "");
  std::string warning;
  for (const std::string& sentence : w.warnings) {
    // Joins the sentences with single spaces and puts the column's name before the first one only,
    // as in "Fractional-N: A. B.".
    warning += (warning.empty() ? std::string(SynthColumnName(column)) + ": " : " ") + sentence;
  }
  panel.SetLabel("lbl_SynthWarning_" + index, warning);
}

}  // namespace

void ShowSynthWorking(Panel& panel) {
  ShowColumn(panel, SynthColumn::Fractional);
  ShowColumn(panel, SynthColumn::Integer);
}

SynthWorkingDisplay::SynthWorkingDisplay(Panel& panel)
    : panel_(panel), slots_(SynthWorkingSlots(panel)) {
  // Shows the working at once, so the labels are right before any change arrives.
  panel_.AddObserver(this);
  ShowSynthWorking(panel_);
}

SynthWorkingDisplay::~SynthWorkingDisplay() {
  panel_.RemoveObserver(this);
}

void SynthWorkingDisplay::ControlChanged(int control) {
  // A change to any frequency box redraws both columns.
  if (panel_.At(control).role == ControlRole::Frequency) ShowSynthWorking(panel_);
}

// Only its own registers: every settings document keeps a display, and a file load
// changes every row.
void SynthWorkingDisplay::RowChanged(int slot) {
  if (std::find(slots_.begin(), slots_.end(), slot) != slots_.end()) ShowSynthWorking(panel_);
}

}  // namespace rfreg
