// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "expected_frames.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class CalibrationTest : public OpsTest {};

// A record as one line, for literal comparison.
std::string Summary(const CalibrationRecord& r) {
  std::string vb;
  // The VB values are joined with commas, so a run with no VB result prints as "VB=/0".
  for (int v : r.vb) vb += (vb.empty() ? "" : ",") + std::to_string(v);
  return FrequencyText(r.rfMhz) + " FB=" + std::to_string(r.fb) + "/" + std::to_string(r.fbcf) +
         " VCB=" + std::to_string(r.vcb) + "/" + std::to_string(r.vccf) + " VB=" + vb + "/" +
         std::to_string(r.vbcf) + " RLM=" + std::to_string(r.rlm) +
         " RHM=" + std::to_string(r.rhm) + " " + OutcomeText(r.outcome);
}

// Each case clears the history, runs InitRF once, and compares its single record. At 2416 one VB
// value is kept, at 490 three. A VB failure at IP 39 sets vbcf without changing the outcome, while
// a lost board leaves zeros and "No result".
TEST_F(CalibrationTest, EveryRunAddsItsRecord) {
  const struct {
    std::string frequency;
    sim::Options options;
    std::string record;
  } cases[] = {
      {"2416", {}, "2416 FB=8/0 VCB=9/0 VB=4/0 RLM=60 RHM=140 OK"},
      {"490", {}, "490 FB=8/0 VCB=9/0 VB=5,6,7/0 RLM=60 RHM=140 OK"},
      {"490", {.failFb = true}, "490 FB=8/1 VCB=9/0 VB=5,6,7/0 RLM=60 RHM=140 Calibration Error"},
      {"2416", {.failVc = true}, "2416 FB=8/0 VCB=9/1 VB=4/0 RLM=60 RHM=140 Calibration Error"},
      // A failed bank at the third point: "VB Cal. Fail", but no box.
      {"490", {.failVbAtIp = 39}, "490 FB=8/0 VCB=9/0 VB=5,6,7/1 RLM=60 RHM=140 OK"},
      {"490",
       {.disconnectAfter = 2 + 1 + static_cast<int>(kLoadAllStartupFrames.size())},
       "490 FB=0/0 VCB=0/0 VB=/0 RLM=0 RHM=0 No result"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Connect(c.options);
    SetText("RF_freq_0", c.frequency);
    ops.History().Clear();
    ops.InitRF();
    ASSERT_EQ(ops.History().Records().size(), 1u);
    EXPECT_EQ(Summary(ops.History().Records()[0]), c.record);
  }
}

// The listener fires for each of the two added records and once for Clear, 2 + 1 = 3.
TEST_F(CalibrationTest, HistoryLastsUntilClearedAndTellsItsListener) {
  Connect();
  int changes = 0;
  ops.History().SetListener([&] { ++changes; });
  ops.InitRF();
  ops.InitRF();
  EXPECT_EQ(ops.History().Records().size(), 2u);
  ops.History().Clear();
  EXPECT_TRUE(ops.History().Records().empty());
  EXPECT_EQ(changes, 3);
}

TEST(CalibrationCsv, OneLinePerRecordWithTheVcoBankValuesQuoted) {
  // Setting TZ to UTC with the POSIX setenv and tzset makes the formatted time independent of the
  // machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  const auto at = std::chrono::system_clock::from_time_t(1714572187);  // 2024-05-01 14:03:07
  std::vector<CalibrationRecord> records(2);
  records[0] = {at, 490.5, 8, 0, 9, 0, {5, 6, 7}, 0, 60, 140, CalOutcome::Ok};
  records[1] = {at, 2416, 8, 1, 9, 0, {4}, 0, 60, 140, CalOutcome::CalibrationError};
  // The header comes first and lines end in CRLF. "5,6,7" is quoted because it holds commas; a
  // single VB value such as 4 is not.
  EXPECT_EQ(HistoryCsv(records),
            "time,rf_mhz,fb,fbcf,vcb,vccf,vb,vbcf,rlm,rhm,outcome\r\n"
            "2024-05-01 14:03:07,490.5,8,0,9,0,\"5,6,7\",0,60,140,OK\r\n"
            "2024-05-01 14:03:07,2416,8,1,9,0,4,0,60,140,Calibration Error\r\n");
}

// The start is always included, and the end only when a step lands on it: 470 to 475 in steps of 2
// stops at 474. Errors come back through the out parameter, and 1 to 20000 in steps of 1 would
// make 20000 points.
TEST(SweepPlan, FrequenciesFromStartToEndInSteps) {
  const struct {
    double from, to, step;
    std::vector<std::string> texts;  // or the error
  } cases[] = {
      {470, 510, 10, {"470", "480", "490", "500", "510"}},
      {470, 470.3, 0.1, {"470", "470.1", "470.2", "470.3"}},  // 0.1 steps add up exactly
      {433, 433, 1, {"433"}},
      {470, 475, 2, {"470", "472", "474"}},
      {470, 510, 0, {"the step must be above 0 MHz"}},
      {510, 470, 10, {"the end frequency is below the start"}},
      {0, 10, 1, {"frequencies must be above 0 MHz"}},
      {1, 20000, 1, {"more than 10000 frequencies"}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto plan = SweepFrequencies(c.from, c.to, c.step, &error);
    std::vector<std::string> texts;
    if (plan) {
      for (double f : *plan) texts.push_back(FrequencyText(f));
    } else {
      texts.push_back(error);
    }
    EXPECT_EQ(texts, c.texts);
  }
}

// Progress as the host would show it, with a cancel after `cancelAfter` runs.
class ScriptedProgress : public SweepProgress {
 public:
  // The default of -1 never equals a done count, so that progress never cancels.
  explicit ScriptedProgress(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}
  std::vector<std::string> steps;
  void Progress(int done, int total) override {
    steps.push_back(std::to_string(done) + "/" + std::to_string(total));
    done_ = done;
  }
  // Cancellation is reported once the last done count passed to Progress equals cancelAfter.
  bool Cancelled() override { return done_ == cancelAfter_; }

 private:
  int cancelAfter_;
  int done_ = 0;
};

// Progress is reported before the first run and after each run, giving 0/3 to 3/3. Failed runs
// stay in the records, and no box is shown for them. Afterwards the frequency text and the main
// registers are as before the sweep.
TEST_F(CalibrationTest, SweepRunsEachFrequencyAndPutsTheUserFrequencyBack) {
  Connect({.failVbAtIp = 37});  // the first bank point of the band fails
  const RegisterImage before = panel.image;
  ScriptedProgress progress;
  const auto runs = ops.CalibrationSweep({470, 490, 510}, progress);
  std::vector<std::string> records;
  for (const auto& r : runs) records.push_back(Summary(r));
  EXPECT_EQ(records, (std::vector<std::string>{
                         "470 FB=8/0 VCB=9/0 VB=4,0,0/0 RLM=60 RHM=140 OK",
                         "490 FB=8/0 VCB=9/0 VB=5,6,7/1 RLM=60 RHM=140 Calibration Error",
                         "510 FB=8/0 VCB=9/0 VB=5,6,7/1 RLM=60 RHM=140 Calibration Error",
                     }));
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
  EXPECT_EQ(ops.History().Records().size(), 3u);
  EXPECT_TRUE(host.boxes.empty());  // the sweep reports failed runs in its records
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
  EXPECT_EQ(panel.Get("RF_freq_0").text, "433.2");
  EXPECT_EQ(panel.image.MainReg, before.MainReg);
  // The chip is back on the user's frequency too.
  const auto frames = Frames();
  // The last two frames rewrite the frequency registers for 433.2, the value the box holds again.
  EXPECT_EQ(std::vector<std::string>(frames.end() - 2, frames.end()),
            Cr({"$WC010021", "$WC02D800"}));
}

TEST_F(CalibrationTest, CancelledSweepStopsAfterTheRunningRun) {
  Connect();
  ScriptedProgress progress(1);
  // With cancelAfter 1, the check after the first run's Progress(1, 3) stops the sweep, so only
  // that run's record is returned.
  const auto runs = ops.CalibrationSweep({470, 480, 490}, progress);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(ops.LastResult(), OpResult::Cancelled);
  EXPECT_EQ(panel.Get("RF_freq_0").text, "433.2");
}

}  // namespace
}  // namespace rfreg::testing
