// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration sweep: Init. RF at one frequency after another, the way engineers
// find where the VCO bands switch.
#include "ops/operations.h"
#include "ops/settings_kept.h"

namespace rfreg {

std::vector<CalibrationRecord> Operations::DoCalibrationSweep(
    const std::vector<double>& frequencies, SweepProgress& progress) {
  std::vector<CalibrationRecord> runs;
  if (!Guard()) return runs;
  // Init. RF edits the Mode Control boxes and the frequency on the way: the settings
  // come back as the user left them.
  SettingsKept kept(panel_);
  const int total = static_cast<int>(frequencies.size());
  bool cancelled = false;
  calibrationBox_ = false;
  progress.Progress(0, total);
  for (int i = 0; i < total; ++i) {
    if (progress.Cancelled()) {
      cancelled = true;
      break;
    }
    SetRfFrequencyText(FrequencyText(frequencies[static_cast<size_t>(i)]));
    DoInitRF();
    runs.push_back(history_.Records().back());
    progress.Progress(i + 1, total);
    // Without results the board is not answering: the next runs would only wait.
    if (runs.back().outcome == CalOutcome::NoResult) break;
  }
  calibrationBox_ = true;
  // The user's settings, in the image and the synthesizer registers of the chip; the
  // log keeps the last report.
  kept.Restore();
  for (const char* box : {"Text_IP_0", "Text_FP_0"}) {
    const RegisterDesc& r = FieldByControl(box).reg;
    const int32_t value = RegisterCell(panel_.image, r);
    NoteChipWrite(r.number, value,
                  Note(protocol_.WriteCtrlReg(static_cast<uint8_t>(r.number), value)));
  }
  for (const CalibrationRecord& r : runs) {
    if (!r.ok()) Note(false);
  }
  if (cancelled) result_ = OpResult::Cancelled;
  return runs;
}

}  // namespace rfreg
