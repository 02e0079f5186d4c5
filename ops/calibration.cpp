// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/calibration.h"

#include <cmath>
#include <ctime>

#include "format/number_text.h"

namespace rfreg {
namespace {

// Valid only for 0 to 99, which holds for every std::tm field it is given here: 7 gives "07" and
// 42 gives "42".
std::string TwoDigits(int v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

// NoResult leaves the switch and shares the final return, so a value outside the three cases also
// reads "No result".
std::string OutcomeText(CalOutcome outcome) {
  switch (outcome) {
    case CalOutcome::Ok:
      return "OK";
    case CalOutcome::CalibrationError:
      return "Calibration Error";
    case CalOutcome::NoResult:
      break;
  }
  return "No result";
}

// The listener runs after the push, so it already sees the new record at the back;
// DoCalibrationSweep counts on that when it reads Records().back() right after each Init. RF.
void CalibrationHistory::Add(CalibrationRecord record) {
  records_.push_back(std::move(record));
  if (listener_) listener_();
}

void CalibrationHistory::Clear() {
  records_.clear();
  if (listener_) listener_();
}

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  // std::localtime would share one result with every other thread.
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 is written as "01".
  return std::to_string(tm.tm_year + 1900) + "-" + TwoDigits(tm.tm_mon + 1) + "-" +
         TwoDigits(tm.tm_mday) + " " + TwoDigits(tm.tm_hour) + ":" + TwoDigits(tm.tm_min) + ":" +
         TwoDigits(tm.tm_sec);
}

std::array<std::string, 8> ReadingTexts(const CalibrationRecord& r) {
  // A NoResult run's numbers were never read, so all eight cells stay empty.
  if (!r.HasReadings()) return {};
  std::string vb;
  // VB values are joined by commas, so {3, 4, 5} becomes "3,4,5" and a single value has no comma.
  for (int v : r.vb) vb += (vb.empty() ? "" : ",") + std::to_string(v);
  return {std::to_string(r.fb),  std::to_string(r.fbcf), std::to_string(r.vcb),
          std::to_string(r.vccf), vb,                    std::to_string(r.vbcf),
          std::to_string(r.rlm), std::to_string(r.rhm)};
}

std::string HistoryCsv(const std::vector<CalibrationRecord>& records) {
  // Eleven columns: the time, the frequency, the eight reading cells (each followed by its comma)
  // and the outcome.
  std::string out = "time,rf_mhz,fb,fbcf,vcb,vccf,vb,vbcf,rlm,rhm,outcome\r\n";
  for (const CalibrationRecord& r : records) {
    out += LocalTimeText(r.time) + "," + NumberText(r.rfMhz) + ",";
    for (const std::string& cell : ReadingTexts(r)) {
      // Three VB values hold commas: quoted.
      out += (cell.find(',') == std::string::npos ? cell : "\"" + cell + "\"") + ",";
    }
    out += OutcomeText(r.outcome) + "\r\n";
  }
  return out;
}

std::optional<std::vector<double>> SweepFrequencies(double from, double to, double step,
                                                    std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<double>> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step)) {
    return fail("the sweep needs three numbers");
  }
  if (from <= 0 || to <= 0) return fail("frequencies must be above 0 MHz");
  if (!(step > 0)) return fail("the step must be above 0 MHz");
  if (to < from) return fail("the end frequency is below the start");
  // A step that lands on `to` within rounding counts it in.
  const double steps = std::floor((to - from) / step + 1e-9);
  // The start frequency adds one, and the limit is checked before anything is allocated.
  if (steps + 1 > kMaxSweepRuns) {
    return fail("more than " + std::to_string(kMaxSweepRuns) + " frequencies");
  }
  std::vector<double> out;
  for (int i = 0; i <= static_cast<int>(steps); ++i) {
    // Each frequency is computed from `from` rather than added up, so rounding does not build
    // across runs. Rounding to six decimals turns 1.2000000000000002 into 1.2.
    out.push_back(std::round((from + i * step) * 1e6) / 1e6);
  }
  return out;
}

std::string FrequencyText(double mhz) {
  return NumberText(std::round(mhz * 1e6) / 1e6);
}

}  // namespace rfreg
