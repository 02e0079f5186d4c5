// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli stopped by Ctrl+C or SIGTERM during a board command on rfreg-sim: it ends
// after the exchange in progress, says what was done and exits 128 + the signal; and
// --each refuses one board named twice under two names before any frame is sent.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

// Waits (a hang guard, not a timing) until the board has received `n` frames.
bool WaitForFrames(const SimBoard& board, size_t n) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (board.Frames().size() < n) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Register writes among the frames after the scan: every write but a page select (a
// write of 0x07 that a write of a page window follows, or that was the last frame).
int RegisterWrites(const std::vector<std::string>& frames) {
  int n = 0;
  for (size_t i = kScanFrames.size(); i < frames.size(); ++i) {
    const std::string& f = frames[i];
    if (f.starts_with("$WC07")) {
      const bool last = i + 1 == frames.size();
      const std::string next = last ? "" : frames[i + 1];
      if (last || next.starts_with("$WC08") || next.starts_with("$WC09") ||
          next.starts_with("$WB09")) {
        continue;
      }
    }
    if (f.starts_with("$WC") || f.starts_with("$WB") || f.starts_with("$WI")) ++n;
  }
  return n;
}

TEST(InterruptCli, LoadAllEndsAfterTheExchangeInProgress) {
  struct Case {
    int signal;
    int code;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
    SCOPED_TRACE(c.signal);
    // Each register write answered 20 ms late: Load All takes seconds.
    SimBoard board({"--fault", "late=20:WC"});
    ASSERT_TRUE(board.Ready());
    Program cli(CliStart({"load-all", "--port", board.Link()}));
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(WaitForFrames(board, kScanFrames.size() + 12));
    const size_t atSignal = board.Frames().size();
    cli.Signal(c.signal);
    const CliRun run = cli.Finish();
    const std::vector<std::string> frames = board.Frames();
    // The frame in progress, and at most the one the trace had not shown yet.
    EXPECT_LE(frames.size(), atSignal + 2);
    const int written = RegisterWrites(frames);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.out.find("Load All interrupted: " + std::to_string(written) +
                           " of 52 registers written\n"),
              std::string::npos)
        << run.out << written;
    EXPECT_NE(run.out.find("status: Load All interrupted: " + std::to_string(written) +
                           " of 52 registers written\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.err.ends_with("rfreg-cli: interrupted\n")) << run.err;
  }
}

// init-rf and fifo-write stopped half-way say how far they got, as load-all does; the
// chip got nothing after the exchange the signal came in.
TEST(InterruptCli, InitRfAndFifoWriteSayHowFarTheyGot) {
  struct Case {
    std::string command;
    bool dataFile;        // the command takes a FIFO data file
    std::string fault;    // slows the exchanges the signal comes in
    size_t framesBefore;  // after the scan, before the signal
    std::function<std::string(const std::vector<std::string>&)> line;  // from the frames
    std::string neverSent;
  };
  const std::vector<Case> cases = {
      {"init-rf", false, "late=20:WC", 1 + 12,
       [](const std::vector<std::string>& frames) {
         return "Init RF interrupted: 1 of 6 steps finished, stopped in Load All (" +
                std::to_string(RegisterWrites(frames)) + " of 52 registers written)";
       },
       "$WS02\r"},
      {"fifo-write", true, "late=40:F", 2,
       [](const std::vector<std::string>& frames) {
         const auto packets = std::count_if(frames.begin(), frames.end(), [](const std::string& f) {
           return f.starts_with("$F");
         });
         return "Write TX FIFO interrupted: " + std::to_string(16 * packets) +
                " of 64 bytes sent to the board, none written to the TX FIFO";
       },
       "$WF\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SimBoard board({"--fault", c.fault});
    ASSERT_TRUE(board.Ready());
    std::vector<std::string> args = {c.command, "--port", board.Link()};
    if (c.dataFile) {
      args.push_back(board.Dir() + "/tx.txt");
      std::ofstream(args.back(), std::ios::binary) << "5A\r\n";
    }
    Program cli(CliStart(args));
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(WaitForFrames(board, kScanFrames.size() + c.framesBefore));
    cli.Signal(SIGINT);
    const CliRun run = cli.Finish();
    const std::vector<std::string> frames = board.Frames();
    const std::string line = c.line(frames);
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.out.find(line + "\r\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("status: " + line + "\n")) << run.out;
    EXPECT_TRUE(run.err.ends_with("rfreg-cli: interrupted\n")) << run.err;
    EXPECT_EQ(std::find(frames.begin(), frames.end(), c.neverSent), frames.end());
  }
}

TEST(InterruptCli, EachKeepsTheBoardsAlreadyDone) {
  SimBoard fast;
  SimBoard slow({"--fault", "late=20:WC"});
  ASSERT_TRUE(fast.Ready());
  ASSERT_TRUE(slow.Ready());
  Program cli(CliStart({"load-all", "--each", "--port", fast.Link(), "--port", slow.Link()}));
  ASSERT_TRUE(cli.Started());
  // The ID code write is the last frame of Load All: once the fast board has it, only
  // its acknowledgement is left, which the signal does not hold back.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto fastDone = [&] {
    const std::vector<std::string> frames = fast.Frames();
    return !frames.empty() && frames.back().starts_with("$WI");
  };
  while (!fastDone() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fastDone());
  ASSERT_TRUE(WaitForFrames(slow, kScanFrames.size() + 12));
  cli.Signal(SIGINT);
  const CliRun run = cli.Finish();
  EXPECT_EQ(run.code, 130);
  const int written = RegisterWrites(slow.Frames());
  EXPECT_EQ(run.out, fast.Link() + ": ok: Write Control Register Completed\n" + slow.Link() +
                         ": interrupted: Load All interrupted: " + std::to_string(written) +
                         " of 52 registers written\n");
  EXPECT_TRUE(run.err.ends_with("rfreg-cli: interrupted\n")) << run.err;
}

TEST(InterruptCli, StatusWatchStopsWithTheReadingsPrinted) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  Program cli(CliStart({"status", "--watch", "50", "--port", board.Link()}));
  ASSERT_TRUE(cli.Started());
  // Once a reading is out (a hang guard, not a timing).
  ASSERT_TRUE(cli.ReadLine(std::chrono::seconds(30)));
  cli.Signal(SIGINT);
  const CliRun run = cli.Finish();
  EXPECT_EQ(run.code, 130);
  EXPECT_TRUE(run.err.ends_with("\nrfreg-cli: interrupted\n")) << run.err;
  // Whole readings only, the first one at least, each line behind its read's time.
  EXPECT_EQ(run.out.substr(12, 13), " 00 CSC[2:0]=") << run.out;
  EXPECT_TRUE(run.out.ends_with("\n")) << run.out;
}

TEST(InterruptCli, EachRefusesOneBoardNamedTwiceBeforeAnyFrame) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const std::string device = std::filesystem::canonical(board.Link()).string();
  const std::string alias = board.Dir() + "/alias";
  std::filesystem::create_symlink(board.Link(), alias);
  struct Case {
    std::vector<std::string> ports;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{board.Link(), device},
       "rfreg-cli: the board on " + board.Link() + " is named twice: " + device +
           " is the same device\n"},
      {{alias, "sim-other", board.Link()},
       "rfreg-cli: the board on " + alias + " is named twice: " + board.Link() +
           " is the same device\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"load-all", "--each"};
    for (const std::string& port : c.ports) {
      args.push_back("--port");
      args.push_back(port);
    }
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(board.Frames().empty());
}

}  // namespace
}  // namespace rfreg::testing
