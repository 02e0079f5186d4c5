// SPDX-License-Identifier: GPL-3.0-or-later
// What rfreg-cli tells scripts: a failed calibration is a failure (exit 1), and a port
// named as a path relative to the working folder is the file there, while a bare name
// is a device and never a file there.
#include <cstdlib>

#include "config/config_file.h"
#include "document/document.h"
#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

TEST(CliOutcome, InitRfExitsWithOneWhenTheWarningBoxIsRaised) {
  // Integer parts of 475.001, 490.001 and 505.001 MHz over 12.8 MHz: 37, 38, 39; only
  // the first bank point raises the box.
  const struct {
    std::vector<std::string> fault;
    const char* frequency;
    int code;
    bool box;
  } cases[] = {
      {{}, "433.2", 0, false},
      {{"--cal-fail", "fb"}, "433.2", 1, true},
      {{"--cal-fail", "vc"}, "433.2", 1, true},
      {{"--cal-fail", "vb"}, "433.2", 1, true},
      {{"--cal-fail", "vb@37"}, "490", 1, true},
      {{"--cal-fail", "vb@38"}, "490", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.empty() ? "no fault" : c.fault[1]);
    SimBoard board(c.fault);
    ASSERT_TRUE(board.Ready());
    Document document;
    Panel& panel = document.panel();
    panel.TypeText(panel.Find("RF_freq_0"), c.frequency);
    const std::string settings = board.Dir() + "/settings.cfg";
    ASSERT_TRUE(WriteConfigFile(panel, settings, nullptr));
    const CliRun run = board.Cli({"init-rf", "--config", settings});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(
        run.err.find(" Calibration Error!!\r\n\r\nPlease check RF module\n") != std::string::npos,
        c.box)
        << run.err;
    EXPECT_NE(run.out.find("status: Read Register Completed\n"), std::string::npos) << run.out;
  }
}

// A board's link stands in the working folder as `board`: `--port ./board` finds it,
// `--port board` means /dev/board and finds nothing. Another user who plants a file
// named like a device in a shared folder cannot pose as the board that way.
TEST(CliOutcome, OnlyAPathNamesAFileInTheWorkingFolder) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const std::string link = std::filesystem::path(board.Link()).lexically_normal().string();
  const struct {
    const char* name;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {"./board", 0, "status: CommPort " + link + "\nport: " + link + "\n",
       "Device Detected on " + link + "\n"},
      {"board", 1, "status: No Device Detected\n", "No Device Detected!!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramStart start = CliStart({"scan", "--port", c.name});
    start.workingDir = board.Dir();
    const CliRun run = RunProgram(std::move(start));
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace rfreg::testing
