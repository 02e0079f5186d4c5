// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <string>

#include "expected_frames.h"
#include "model/edit_history.h"
#include "ops_fixture.h"
#include "sim/options.h"

namespace rfreg::testing {
namespace {

class InitRfTest : public OpsTest {};

TEST_F(InitRfTest, OutsideTheBandCalibratesAtTheUserFrequency) {
  Connect();
  ops.InitRF();
  EXPECT_EQ(Frames(), Cr(InitRfFrames(kBankAt4332, "0021D800")));
  EXPECT_EQ(panel.Log(), InitRfLog("VB Cal. OK,VB=1"));
  EXPECT_EQ(panel.Status(), "Read Register Completed");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"busy 1", "progress window 1", "main 0", "progress 0",
                                      "progress 10", "progress 60", "progress 100",
                                      "progress window 0", "main 1", "busy 0"}));
}

TEST_F(InitRfTest, InsideTheBandCalibratesAtThreePointsAndRestoresTheFrequency) {
  Connect();
  SetText("RF_freq_0", "490");
  const RegisterImage before = panel.image;
  ops.InitRF();
  EXPECT_EQ(Frames(), Cr(InitRfFrames(kBankAt490, "00264800")));
  EXPECT_EQ(panel.Log(), InitRfLog("VB Cal. OK,VB=5,6,7"));
  EXPECT_EQ(panel.Get("RF_freq_0").text, "490");
  EXPECT_EQ(panel.image.MainReg, before.MainReg);  // 0x01, 0x02 for 490; 5, 7, 8, 9 put back
  for (const char* box : {"Check_Mode_1", "Check_Mode_2", "Check_Mode_11", "Check_Mode_12"}) {
    EXPECT_FALSE(panel.Get(box).checked) << box;
  }
  EXPECT_EQ(ops.CalResults, (std::array<std::string, 4>{"0", "0", "0", "0"}));
}

TEST_F(InitRfTest, WhatItChangesInTheSettingsIsOneUndoableStep) {
  Connect();
  EditHistory history(panel);
  const int mode = panel.Id("Check_Mode_1");
  history.Edit(mode, [&] { panel.SetChecked(mode, true); });
  const SettingsSnapshot before = panel.Snapshot();
  ops.InitRF();
  history.Commit();  // as the window does when the operation ends
  ASSERT_FALSE(panel.Get("Check_Mode_1").checked);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(panel.Snapshot() == before);
  EXPECT_TRUE(panel.Get("Check_Mode_1").checked);
}

TEST_F(InitRfTest, ReportFormOfTheVcoBankLineFollowsWholeNumberBandLimits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"470.0005", "VB Cal. OK,VB=4,0,0"},  // one calibration, three-value line
      {"510.0005", "VB Cal. OK,VB=5"},      // three calibrations, one-value line
      {"2416", "VB Cal. OK,VB=4"},
  };
  for (const auto& [frequency, line] : cases) {
    SCOPED_TRACE(frequency);
    Connect();
    SetText("RF_freq_0", frequency);
    ops.InitRF();
    const std::string log = panel.Log();
    const size_t start = log.find("VB Cal.");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(log.substr(start, log.find("\r\n", start) - start), line);
    EXPECT_EQ(panel.Get("RF_freq_0").text, frequency);
  }
}

TEST_F(InitRfTest, FailedCalibrationRaisesTheWarningBox) {
  sim::Options o;
  o.failFb = true;
  Connect(o);
  ops.InitRF();
  EXPECT_EQ(panel.Log().substr(0, 19), "FB Cal. Fail,FB=8\r\n");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, " Calibration Error!!\r\n\r\nPlease check RF module");
  EXPECT_EQ(host.boxes[0].title, "Error Message");
  EXPECT_EQ(host.boxes[0].icon, MsgIcon::Warning);
}

TEST_F(InitRfTest, OnlyTheFirstVcoBankPointRaisesTheBox) {
  // Integer parts of 475.001, 490.001 and 505.001 MHz over 12.8 MHz: 37, 38, 39.
  const struct {
    int failingIp;
    size_t boxes;
  } cases[] = {{37, 1}, {38, 0}, {39, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingIp);
    sim::Options o;
    o.failVbAtIp = c.failingIp;
    Connect(o);
    SetText("RF_freq_0", "490");
    ops.InitRF();
    EXPECT_EQ(panel.Log(), InitRfLog("VB Cal. Fail,VB=5,6,7"));
    EXPECT_EQ(host.boxes.size(), c.boxes);
  }
}

TEST_F(InitRfTest, BoardThatStopsAfterLoadAllEndsTheRunWithTheWindowUsable) {
  sim::Options o;
  o.disconnectAfter = 2 + 1 + static_cast<int>(kLoadAllStartupFrames.size());  // scan, reset
  Connect(o);
  SetText("RF_freq_0", "490");
  const RegisterImage before = panel.image;
  ops.InitRF();
  EXPECT_EQ(panel.Status(), "The board on sim is lost");
  EXPECT_EQ(panel.Log(), "Init RF: Standby failed\r\nThe board on sim is lost\r\n");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.events, (std::vector<std::string>{"busy 1", "progress window 1", "main 0",
                                                   "progress 0", "progress 10", "progress 60",
                                                   "progress window 0", "main 1", "busy 0"}));
  EXPECT_EQ(panel.Get("RF_freq_0").text, "490");
  EXPECT_EQ(panel.image.MainReg[1], before.MainReg[1]);
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

// A step that fails ends the run, named in the log and the status; no calibration
// enable bit stays in the image for the next Load All to send, and the history row
// shows no readings.
TEST_F(InitRfTest, AFailedStepIsNamedAndLeavesNoCalibrationArmed) {
  struct Case {
    const char* name;
    std::string fault;
    std::string step;
    std::string lastFrame;  // the last the chip got
  };
  const std::vector<Case> cases = {
      {"refused standby strobe", "nak:WS:1", "Standby", "$WS02\r"},
      {"the mode read after the IF filter calibration", "silent:RC:1",
       "IF filter, VCO current and RSSI calibration", "$RC0F\r"},
      // Its late reply is drained, and the run ends there.
      {"the mode read after the VCO bank calibration", "late=120:RC:3", "VCO bank calibration",
       "$RC0F\r"},
  };
  // The enable bits FBC, VBC, VCC and RSSC of the mode control register.
  constexpr int32_t kCalibrationEnables = 0x1806;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    sim::Options o;
    o.faults = {*sim::ParseFault(c.fault, error)};
    Connect(o);
    const RegisterImage before = panel.image;
    ops.InitRF();
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    EXPECT_EQ(panel.Status(), "Init RF Fail: " + c.step);
    EXPECT_TRUE(panel.Log().ends_with("Init RF: " + c.step + " failed\r\n")) << panel.Log();
    EXPECT_EQ(panel.Log().find("Cal. OK"), std::string::npos);
    EXPECT_EQ(Frames().back(), c.lastFrame);
    EXPECT_EQ(panel.image.MainReg[0x0F] & kCalibrationEnables, 0);
    EXPECT_EQ(panel.image.MainReg, before.MainReg);
    ASSERT_FALSE(ops.History().Records().empty());
    const CalibrationRecord& run = ops.History().Records().back();
    EXPECT_EQ(run.outcome, CalOutcome::NoResult);
    EXPECT_EQ(ReadingTexts(run), (std::array<std::string, 8>{}));
    EXPECT_TRUE(HistoryCsv({run}).ends_with(",,,,,,,,No result\r\n")) << HistoryCsv({run});
    // The next Load All writes the mode control register without an enable bit.
    ForgetFrames();
    ops.LoadAll();
    const auto frames = Frames();
    const auto mode = std::find_if(frames.begin(), frames.end(), [](const std::string& f) {
      return f.starts_with("$WC0F");
    });
    ASSERT_NE(mode, frames.end());
    EXPECT_EQ(std::stoi(mode->substr(5, 4), nullptr, 16) & kCalibrationEnables, 0) << *mode;
  }
}

// An interrupt ends the run as the user asked, not as a failed step: the log and the
// status say how far it got, and the image is put back as after a failure. One board
// session a case: an interrupt ends the session's exchanges for good.
struct InterruptCase {
  const char* name;
  size_t framesSent;  // before the first frame held back
  std::string line;
};

class InitRfInterruptTest : public OpsTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InitRfInterruptTest, SaysHowFarTheRunGot) {
  const InterruptCase& c = GetParam();
  Connect();
  const RegisterImage before = panel.image;
  ops.protocol().SetStopRequest(
      [this, n = c.framesSent] { return board->FrameCount() >= scanFrames + n; });
  ops.InitRF();
  EXPECT_EQ(Frames().size(), c.framesSent);
  EXPECT_EQ(panel.Status(), c.line);
  EXPECT_NE(panel.Log().find(c.line + "\r\n"), std::string::npos) << panel.Log();
  EXPECT_EQ(panel.Log().find("failed"), std::string::npos) << panel.Log();
  EXPECT_EQ(panel.image.MainReg, before.MainReg);
  ASSERT_FALSE(ops.History().Records().empty());
  EXPECT_EQ(ops.History().Records().back().outcome, CalOutcome::NoResult);
}

// The reset, Load All, the standby strobe, then the first calibration's write and read.
const size_t kFirstCalibrationDone = 1 + kLoadAllStartupFrames.size() + 1 + 2;

INSTANTIATE_TEST_SUITE_P(
    Steps, InitRfInterruptTest,
    ::testing::Values(
        InterruptCase{"InLoadAll", 1 + 10,
                      "Init RF interrupted: 1 of 6 steps finished, stopped in Load All (9 of 52 "
                      "registers written)"},
        InterruptCase{"InTheVcoBankCalibration", kFirstCalibrationDone + 1,
                      "Init RF interrupted: 4 of 6 steps finished, stopped in VCO bank "
                      "calibration"}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rfreg::testing
