// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's working as labels of the Panel, kept up to date: for each
// calculator column (index 0 fractional-N, 1 integer-N) the frequency the registers
// make in MHz ("lbl_SynthFreq_0"), its error in Hz and ppm ("lbl_SynthError_0",
// "lbl_SynthPpm_0"), the step in Hz ("lbl_SynthStep_0") and the warnings
// ("lbl_SynthWarning_0", empty when there is none).
#pragma once

#include <vector>

#include "model/panel.h"

namespace rfreg {

void ShowSynthWorking(Panel& panel);

// Shows the working at once and again after every change of a frequency box or of the
// row of a register it reads, for as long as it lives.
class SynthWorkingDisplay : public PanelObserver {
 public:
  explicit SynthWorkingDisplay(Panel& panel);
  ~SynthWorkingDisplay() override;
  SynthWorkingDisplay(const SynthWorkingDisplay&) = delete;
  SynthWorkingDisplay& operator=(const SynthWorkingDisplay&) = delete;

  void ControlChanged(int control) override;
  void RowChanged(int slot) override;

 private:
  Panel& panel_;
  std::vector<int> slots_;  // rows of the registers the working reads
};

}  // namespace rfreg
