// SPDX-License-Identifier: GPL-3.0-or-later
// Replies that come after their command's time-out, at 57600 baud through rfreg-cli
// and rfreg-sim on a pty: the late bytes are drained before the next frame and
// shown as discarded in the host's trace, and every reply is charged to its own
// frame.
#include "e2e_harness.h"
#include "tests/ops/expected_frames.h"

namespace rfreg::testing {
namespace {

constexpr char kAck[] = "< $\\x06\\x0D";
constexpr char kLateAck[] = "< $\\x06\\x0D (discarded)";

// The host's trace without its time stamps: "> frame", "< reply", "< bytes (discarded)".
std::vector<std::string> TraceEvents(const std::string& path) {
  std::vector<std::string> events;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
  return events;
}

std::string Sent(const std::string& frame) {
  return "> " + frame + "\\x0D";
}

// A slow board: the 10th register write is acknowledged 80 ms after
// its frame, 30 ms after its time-out, and the board refuses the 12th. The NAK
// belongs to $WC080000, the write after the late one gets its own ack.
TEST(LateReplyCli, LoadAllChargesTheNakToTheFrameTheBoardRefused) {
  SimBoard board({"--baud", "57600", "--fault", "late=80:WC:10", "--fault", "nak:WC:12"});
  ASSERT_TRUE(board.Ready());
  const std::string trace = board.Dir() + "/host.trace";
  const CliRun run = board.Cli({"load-all", "--trace", trace});
  EXPECT_EQ(run.code, 1) << run.err;

  std::vector<std::string> expected = {Sent("$T"), kAck, Sent("$D1"), kAck};
  for (size_t i = 0; i < kLoadAllStartupFrames.size(); ++i) {
    expected.push_back(Sent(kLoadAllStartupFrames[i]));
    expected.push_back(i == 9 ? kLateAck : i == 11 ? "< $\\x15\\x0D" : kAck);
  }
  ASSERT_EQ(kLoadAllStartupFrames[9], "$WC081540");
  ASSERT_EQ(kLoadAllStartupFrames[11], "$WC080000");
  EXPECT_EQ(TraceEvents(trace), expected);
  // Each frame went out once.
  EXPECT_EQ(board.Frames().size(), 2 + kLoadAllStartupFrames.size());
}

// The VCO bank calibration's trigger is acknowledged 62 ms after its frame: the
// read of 0x0E after it gets the calibration result, not that ack.
TEST(LateReplyCli, InitRfReadsTheCalibrationResultNotALateAck) {
  SimBoard board({"--baud", "57600", "--fault", "late=62:WC:88"});
  ASSERT_TRUE(board.Ready());
  const std::string trace = board.Dir() + "/host.trace";
  const CliRun run = board.Cli({"init-rf", "--trace", trace});
  EXPECT_EQ(run.out, InitRfLog("VB Cal. OK,VB=1") + "status: Read Register Completed\n");
  std::vector<std::string> frames = kScanFrames;
  for (const std::string& f : InitRfFrames(kBankAt4332, "0021D800")) frames.push_back(f + "\r");
  EXPECT_EQ(board.Frames(), frames);

  const std::vector<std::string> events = TraceEvents(trace);
  const auto at = std::find(events.begin(), events.end(), Sent("$WC0F0004"));
  ASSERT_GE(std::distance(at, events.end()), 4) << "the bank calibration's trigger is missing";
  EXPECT_EQ(std::vector<std::string>(at, at + 4),
            (std::vector<std::string>{Sent("$WC0F0004"), kLateAck, Sent("$RC0E"), "< $0028\\x0D"}));
}

}  // namespace
}  // namespace rfreg::testing
