// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// The helpers turn the read list's log and a StatusReading into the same "REG LABEL=VALUE [BITS]"
// lines, so the two can be compared directly.
class StatusReadTest : public OpsTest {
 protected:
  // "CSC[2:0]=5 [101]" lines of the read list's log after the header, as
  // "REG LABEL=VALUE [BITS]".
  std::vector<std::string> ListReadLines(const RegisterDesc& r) {
    ops.ReadRow(r.group, r.number);
    std::vector<std::string> out;
    const std::string& log = panel.Log();
    size_t at = 0;
    while (at < log.size()) {
      // Each log line is taken to end in CR LF, as the decoder writes them.
      const size_t end = log.find("\r\n", at);
      const std::string line = log.substr(at, end - at);
      // Only field lines hold '='; the header line is skipped.
      if (line.find('=') != std::string::npos) out.push_back(RegisterId(r) + " " + line);
      at = end + 2;
    }
    return out;
  }
  static std::vector<std::string> Lines(const StatusReading& reading) {
    std::vector<std::string> out;
    for (const StatusValue& v : reading.values) {
      out.push_back(v.registerId + " " + v.label + "=" + std::to_string(v.value) + " [" + v.bits +
                    "]");
    }
    return out;
  }
};

TEST_F(StatusReadTest, ReadsEveryStatusRegisterOfTheReadLists) {
  std::vector<std::string> ids;
  // The status registers come in Main, Page A, Page B order.
  for (const RegisterDesc* r : StatusRegisters()) ids.push_back(RegisterId(*r));
  EXPECT_EQ(
      ids, (std::vector<std::string>{"00",   "03",   "0B",   "0C",   "0E",   "0F",   "PA01", "PA03",
                                     "PA06", "PA07", "PA0A", "PA0B", "PA0C", "PA0F", "PB00", "PB03",
                                     "PB05", "PB06", "PB08", "PB0B", "PB0D", "PB0F"}));
}

// After a calibration the chip holds results of its own; the status read must show
// each register's fields exactly as the read list prints them, with the same frames;
// unlike the list's Page A reads it leaves the register image as it found it.
TEST_F(StatusReadTest, MatchesTheReadListForEveryRegister) {
  // InitRF at 490 runs a calibration, so the chip holds values of its own. The "kept" log text
  // shows that ReadStatus writes nothing to the log. ForgetFrames leaves only the status read's
  // frames to compare.
  Connect();
  SetText("RF_freq_0", "490");
  ops.InitRF();
  panel.SetLogText("kept");
  ForgetFrames();
  const RegisterImage beforeStatus = panel.image;
  const StatusReading reading = ops.ReadStatus();
  const std::vector<std::string> frames = Frames();
  const RegisterImage afterStatus = panel.image;
  EXPECT_TRUE(reading.ok);
  EXPECT_EQ(panel.Log(), "kept");
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);

  ForgetFrames();
  // Second pass: each register is read through the read list, gathering its lines and, through
  // Frames(), the frames it sends.
  std::vector<std::string> expected;
  for (const RegisterDesc* r : StatusRegisters()) {
    for (const std::string& line : ListReadLines(*r)) expected.push_back(line);
  }
  EXPECT_EQ(Lines(reading), expected);
  EXPECT_EQ(frames, Frames());
  EXPECT_EQ(afterStatus, beforeStatus);

  // What the chip itself reports, beside what it was written.
  auto find = [&](const std::string& id, const std::string& label) {
    for (const StatusValue& v : reading.values) {
      if (v.registerId == id && v.label == label) return v.value;
    }
    // -1 marks a missing field, which no decoded field value equals, so a missing field fails the
    // check.
    return int64_t{-1};
  };
  // These are results the simulated chip produced in calibration, not values that were written.
  EXPECT_EQ(find("0E", "FB[3:0]"), 8);
  EXPECT_EQ(find("PA0A", "VCB[3:0]"), 9);
  EXPECT_EQ(find("PA03", "RLM[7:0]"), 60);
  EXPECT_EQ(find("PA03", "RHM[7:0]"), 140);
  EXPECT_EQ(find("0C", "PWR"), 1);
}

TEST_F(StatusReadTest, FailuresNameTheRegisterOrTheLostBoard) {
  const struct {
    sim::Options options;
    std::string failed;
    bool lost;
    std::string stopText;
    size_t values;  // fields read before the failure
  } cases[] = {
      {{.faults = {{sim::Fault::Nak, "RC", 4}}},
       "0C",
       false,
       "Watching stopped: reading 0C failed",
       4 + 2 + 1},
      {{.disconnectAfter = 3}, "03", true, "Watching stopped: the board is lost", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    // Each case connects again with its own faults.
    Connect(c.options);
    const StatusReading reading = ops.ReadStatus();
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.failedRegister, c.failed);
    EXPECT_EQ(reading.boardLost, c.lost);
    EXPECT_EQ(WatchStopText(reading), c.stopText);
    EXPECT_EQ(reading.values.size(), c.values);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
  }
}

TEST_F(StatusReadTest, WithoutABoardNothingIsSent) {
  // Without Connect, the read stops before sending and raises a single message box.
  const StatusReading reading = ops.ReadStatus();
  EXPECT_FALSE(reading.ok);
  EXPECT_TRUE(reading.values.empty());
  EXPECT_EQ(WatchStopText(reading), "Watching stopped: no board");
  EXPECT_EQ(ops.LastResult(), OpResult::NoBoard);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Invalid COMPort! Aborting...");
}

TEST_F(StatusReadTest, ChangedFieldsAreMarkedAgainstThePreviousReading) {
  auto reading = [](std::vector<std::pair<std::string, int64_t>> values) {
    StatusReading r;
    // Every value is put under register 0C; only labels and values matter to ChangedSince.
    for (auto& [label, value] : values) r.values.push_back({"0C", label, value, ""});
    return r;
  };
  const struct {
    StatusReading previous, current;
    std::vector<bool> changed;
  } cases[] = {
      {reading({{"ADC[7:0]", 90}, {"PWR", 1}}),
       reading({{"ADC[7:0]", 93}, {"PWR", 1}}),
       {true, false}},
      {reading({}), reading({{"ADC[7:0]", 93}}), {false}},  // the first reading
      {reading({{"ADC[7:0]", 90}}), reading({{"ADC[7:0]", 90}, {"PWR", 0}}), {false, false}},
      {reading({{"PWR", 1}}), reading({{"ADC[7:0]", 1}}), {false}},  // another field
  };
  // One flag per current value: true only when the same label was in the previous reading with a
  // different value, so a first reading or a new field is never marked.
  for (const auto& c : cases) EXPECT_EQ(ChangedSince(c.previous, c.current), c.changed);
}

}  // namespace
}  // namespace rfreg::testing
