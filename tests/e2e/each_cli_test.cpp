// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli COMMAND --each over several simulated boards on ptys (one of them
// behind ser2net where it is installed): one result per board in the order named,
// the exit code of the worst board, and at every board the frames a run on that
// board alone sends.
#include "e2e_harness.h"
#include "tests/ops/expected_frames.h"
#include "tests/support/ser2net_process.h"

namespace rfreg::testing {
namespace {

std::vector<std::string> AfterScan(const std::vector<std::string>& frames) {
  std::vector<std::string> all = kScanFrames;
  for (const std::string& f : WithCr(frames)) all.push_back(f);
  return all;
}

// The frames `command` sends to a fresh board started with `options`, run on it alone.
std::vector<std::string> SingleRunFrames(const std::string& command,
                                         const std::vector<std::string>& options = {}) {
  SimBoard alone(options);
  EXPECT_TRUE(alone.Ready());
  alone.Cli({command});
  return alone.Frames();
}

TEST(EachCli, FourBoardsOneFaultyGiveFourResultsAndEachBoardItsOwnFrames) {
  const std::vector<std::string> faulty = {"--fault", "nak:WI"};
  SimBoard a, b, c, bad(faulty);
  ASSERT_TRUE(a.Ready() && b.Ready() && c.Ready() && bad.Ready());
  // The third board over the network where ser2net is installed, else on its pty.
  std::unique_ptr<Ser2NetProcess> ser2net;
  std::string third = c.Link();
  if (!std::string(RFREG_SER2NET_PROGRAM).empty()) {
    ser2net = std::make_unique<Ser2NetProcess>(RFREG_SER2NET_PROGRAM, c.Link(), c.Dir());
    ASSERT_TRUE(ser2net->Ready()) << ser2net->Output();
    third = ser2net->RawName();
  }

  const CliRun run = RunCli({"load-all", "--each", "--port", a.Link(), "--port", bad.Link(),
                             "--port", b.Link(), "--port", third});

  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, a.Link() + ": ok: Write Control Register Completed\n" + bad.Link() +
                         ": failed: Load All Fail: 1 of 52 registers not written: ID\n" + b.Link() +
                         ": ok: Write Control Register Completed\n" + third +
                         ": ok: Write Control Register Completed\n");
  for (const SimBoard* board : {&a, &b, &c}) {
    EXPECT_EQ(board->Frames(), AfterScan(kLoadAllStartupFrames)) << board->Link();
  }
  EXPECT_EQ(bad.Frames(), SingleRunFrames("load-all", faulty));
  EXPECT_NE(run.err.find(bad.Link() + ": Device Detected on " + bad.Link() + "\n"),
            std::string::npos)
      << run.err;
}

TEST(EachCli, EveryBoardGetsTheFramesOfARunOnItAlone) {
  struct Case {
    std::string command;
    std::string status;  // Auto Scan's names the port after it
  };
  const std::vector<Case> cases = {
      {"load-all", "Write Control Register Completed"},
      {"init-rf", "Read Register Completed"},
      {"id-read", "Read ID Completed"},
      {"id-write", "Write Control Register Completed"},
      {"scan", "CommPort "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SimBoard first, second;
    ASSERT_TRUE(first.Ready() && second.Ready());
    const CliRun run =
        RunCli({c.command, "--each", "--port", first.Link(), "--port", second.Link()});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto line = [&c](const SimBoard& board) {
      const std::string port = c.command == "scan" ? board.Link() : "";
      return board.Link() + ": ok: " + c.status + port + "\n";
    };
    EXPECT_EQ(run.out, line(first) + line(second));
    const std::vector<std::string> alone = SingleRunFrames(c.command);
    EXPECT_EQ(first.Frames(), alone);
    EXPECT_EQ(second.Frames(), alone);
  }
}

TEST(EachCli, JsonGivesOneObjectPerBoardAndATraceFileEach) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const std::string missing = board.Dir() + "/none";
  const std::string trace = board.Dir() + "/frames";
  const CliRun run = RunCli(
      {"id-read", "--each", "--json", "--trace", trace, "--port", board.Link(), "--port", missing});
  EXPECT_EQ(run.code, 1) << run.err;
  // A board never found keeps the log of the start-up settings (one blank).
  EXPECT_EQ(run.out, "{\"port\":\"" + board.Link() +
                         "\",\"ok\":true,\"status\":\"Read ID Completed\",\"log\":\" > Read "
                         "ID...\\r\\n\\r\\n0x54, 0x75, 0xC5, 0x6A\\r\\n ... Ok\\r\\n\","
                         "\"id\":[84,117,197,106]}\n"
                         "{\"port\":\"" +
                         missing +
                         "\",\"ok\":false,\"status\":\"No Device Detected\",\"log\":\" \"}\n");
  EXPECT_NE(run.err.find(missing + ": No Device Detected!!\n"), std::string::npos) << run.err;

  // Each board's frames in its own file, as a run on that board alone writes them.
  std::vector<std::string> sent;
  std::istringstream in(ReadText(trace + ".1"));
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" > ");
    if (at != std::string::npos) sent.push_back(line.substr(at + 3));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"$T\\x0D", "$D1\\x0D", "$RI\\x0D"}));
  EXPECT_EQ(ReadText(trace + ".2"), "");
  EXPECT_TRUE(std::filesystem::exists(trace + ".2"));
}

}  // namespace
}  // namespace rfreg::testing
