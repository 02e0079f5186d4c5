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

// The VCO bank calibration's trigger is acknowledged 62 ms after its frame, after
// its time-out: the run ends there, named, and the late ack is drained, not taken
// as the reply of anything after it.
TEST(LateReplyCli, InitRfEndsAtAnUnacknowledgedCalibrationTrigger) {
  SimBoard board({"--baud", "57600", "--fault", "late=62:WC:88"});
  ASSERT_TRUE(board.Ready());
  const std::string trace = board.Dir() + "/host.trace";
  const CliRun run = board.Cli({"init-rf", "--trace", trace});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_TRUE(run.out.ends_with("Init RF: VCO bank calibration failed\r\n"
                                "status: Init RF Fail: VCO bank calibration\n"))
      << run.out;
  const std::vector<std::string> events = TraceEvents(trace);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{Sent("$WC0F0004"), kLateAck}));
}

// Replies that answer no command, at 57600 baud: whether a repeated reply is taken
// by the next frame or found before it, the command fails and never prints data as
// read. A flood ends the command with one message.
TEST(LateReplyCli, StrayRepliesFailTheCommand) {
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    std::vector<std::string> cli;
    std::string completed;  // a success's status line, which must not appear
    std::string message;    // in the output, "" for any failure
  };
  const std::vector<Case> cases = {
      {"RX FIFO read, each reply twice", {"--fault", "dup=2:F"}, {"fifo-read"},
       "status: Read RX FIFO Completed", ""},
      {"Load All into a flood", {"--fault", "flood=3000:WC:5"}, {"load-all"}, "",
       "status: the board does not stop sending: stopped after $WC040620\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--baud", "57600"};
    args.insert(args.end(), c.sim.begin(), c.sim.end());
    SimBoard board(args);
    ASSERT_TRUE(board.Ready());
    const CliRun run = board.Cli(c.cli);
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    if (!c.completed.empty()) {
      EXPECT_EQ(run.out.find(c.completed), std::string::npos) << run.out;
    }
    if (!c.message.empty()) {
      EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
  }
}

}  // namespace
}  // namespace rfreg::testing
