// SPDX-License-Identifier: GPL-3.0-or-later
// The results of each Init. RF run, kept for the session, and the calibration sweep
// that runs Init. RF over a range of frequencies.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rfreg {

// How a run ended, as the calibration error box decides.
enum class CalOutcome {
  Ok,                // no box
  CalibrationError,  // the box was shown (FBCF, the first VBCF or VCCF set)
  NoResult,          // the mode control read failed: the run ended without results
};

struct CalibrationRecord {
  std::chrono::system_clock::time_point time;
  double rfMhz = 0;  // the RF frequency as the calculator reads it
  int fb = 0, fbcf = 0;
  int vcb = 0, vccf = 0;
  std::vector<int> vb;  // one value, or three inside 470-510 MHz (as the VB line shows)
  int vbcf = 0;         // 1 when the VB line says "VB Cal. Fail"
  int rlm = 0, rhm = 0;
  CalOutcome outcome = CalOutcome::NoResult;

  bool ok() const { return outcome == CalOutcome::Ok; }
  // A run that ended without results read none of the numbers above but rfMhz: they
  // are not to be shown.
  bool HasReadings() const { return outcome != CalOutcome::NoResult; }
};

// "OK", "Calibration Error", "No result".
std::string OutcomeText(CalOutcome outcome);

// The readings of a run as the history shows them: fb, fbcf, vcb, vccf, vb ("3" or
// "1,2,3"), vbcf, rlm, rhm. All empty for a run that ended without results, whose
// numbers were never read.
std::array<std::string, 8> ReadingTexts(const CalibrationRecord& r);

// The session's records, oldest first, with one listener told of every change.
class CalibrationHistory {
 public:
  const std::vector<CalibrationRecord>& Records() const { return records_; }
  void Add(CalibrationRecord record);
  void Clear();
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  std::vector<CalibrationRecord> records_;
  std::function<void()> listener_;
};

// The history as CSV, a header line first, CR LF line ends, local times.
std::string HistoryCsv(const std::vector<CalibrationRecord>& records);
// "2024-05-01 14:03:07" in local time.
std::string LocalTimeText(std::chrono::system_clock::time_point time);

// The frequencies of a sweep from `from` to `to` in steps of `step` MHz (`to` included
// when a step lands on it); nullopt with `error` set when the range is not one.
inline constexpr int kMaxSweepRuns = 10000;
std::optional<std::vector<double>> SweepFrequencies(double from, double to, double step,
                                                    std::string* error);
// The RF frequency box text for a frequency: shortest form, at most six decimals.
std::string FrequencyText(double mhz);

// What a sweep reports while it runs, and how it learns that the user cancelled.
class SweepProgress {
 public:
  virtual ~SweepProgress() = default;
  // Run `done` of `total` has finished (0 before the first); `mhz` is the next one.
  virtual void Progress(int done, int total) = 0;
  virtual bool Cancelled() = 0;
};

}  // namespace rfreg
