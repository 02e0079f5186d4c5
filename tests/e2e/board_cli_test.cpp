// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli against rfreg-sim on a pty at 57600 baud: the frames on the wire (from
// the simulator's trace), the log and status printed, the exit codes.
#include "config/config_file.h"
#include "document/document.h"
#include "e2e_harness.h"
#include "tests/ops/expected_frames.h"

namespace rfreg::testing {
namespace {

// A settings file: the start-up settings with `edit` applied.
std::string SettingsFile(const std::string& dir, const std::function<void(Panel&)>& edit) {
  Document document;
  Panel& panel = document.panel();
  edit(panel);
  // The file name is fixed, so a second call with the same `dir` writes over the first file.
  const std::string path = dir + "/settings.cfg";
  std::string error;
  // EXPECT rather than ASSERT: a failed write is reported, yet the path is still returned and the
  // test goes on.
  EXPECT_TRUE(WriteConfigFile(panel, path, &error)) << error;
  return path;
}

// Every expected trace here starts with kScanFrames, followed by the run's own frames passed
// through WithCr.
std::vector<std::string> AfterScan(const std::vector<std::string>& frames) {
  std::vector<std::string> all = kScanFrames;
  auto rest = WithCr(frames);
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// No --config is given: the expected frames are kLoadAllStartupFrames after the scan, and the log
// counts 52 writes with none failed.
TEST(BoardCli, LoadAllSendsTheWholeImageInWireOrder) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"load-all"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(board.Frames(), AfterScan(kLoadAllStartupFrames));
  EXPECT_EQ(run.out,
            " > Write ID...\r\n ... Ok\r\nLoad All: 52 written, 0 failed\r\n"
            "status: Write Control Register Completed\n");
}

TEST(BoardCli, InitRfAtTheStartupFrequencyAndInTheBand) {
  struct Case {
    std::string frequency;
    std::vector<std::string> bank;
    std::string userPll;
    std::string vbLine;
  };
  // 433.2 MHz calibrates to VB=1 and 490 MHz to VB=5,6,7; each frequency also has its own bank
  // frames and user PLL text.
  const std::vector<Case> cases = {
      {"433.2", kBankAt4332, "0021D800", "VB Cal. OK,VB=1"},
      {"490", kBankAt490, "00264800", "VB Cal. OK,VB=5,6,7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    // A new simulator per case, so Frames() holds only this case's runs.
    SimBoard board;
    ASSERT_TRUE(board.Ready());
    const std::string config =
        SettingsFile(board.Dir(), [&](Panel& p) { p.SetText(p.Find("RF_freq_0"), c.frequency); });
    const CliRun run = board.Cli({"init-rf", "--config", config});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(board.Frames(), AfterScan(InitRfFrames(c.bank, c.userPll)));
    EXPECT_EQ(run.out, InitRfLog(c.vbLine) + "status: Read Register Completed\n");
    EXPECT_EQ(run.err.find("Calibration Error"), std::string::npos);
  }
}

TEST(BoardCli, FailedFilterBankCalibrationShowsTheWarningBox) {
  SimBoard board({"--cal-fail", "fb"});
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"init-rf"});
  EXPECT_EQ(run.code, 1);
  // 19 characters are the 17 of the fail line plus its CR LF, so the log must start with exactly
  // that line.
  EXPECT_EQ(run.out.substr(0, 19), "FB Cal. Fail,FB=8\r\n");
  EXPECT_NE(run.err.find(" Calibration Error!!\r\n\r\nPlease check RF module\n"), std::string::npos)
      << run.err;
}

TEST(BoardCli, BoardThatStopsAfterLoadAllEndsInitRfNamingTheStepAndTheLostBoard) {
  // The scan, the reset and Load All, then the pty closes.
  const int frames = 2 + 1 + static_cast<int>(kLoadAllStartupFrames.size());
  SimBoard board({"--disconnect-after", std::to_string(frames)});
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"init-rf"});
  EXPECT_EQ(run.code, 1);
  const std::string lost = "The board on " + board.Link() + " is lost";
  EXPECT_EQ(run.out, "Init RF: Standby failed\r\n" + lost + "\r\nstatus: " + lost + "\n");
  // The trace stops at the cut: nothing was traced after the pty closed.
  EXPECT_EQ(board.Frames().size(), static_cast<size_t>(frames));
}

TEST(BoardCli, IdCodeOfEveryLength) {
  struct Case {
    int length;
    std::vector<std::string> write;
    std::vector<std::string> read;
    std::string readLog;
  };
  const std::vector<Case> cases = {
      {0, {"$WH1234", "$WI12345678"}, {"$RI", "$RH"}, "0xA1, 0xB2"},
      {1, {"$WI12345678"}, {"$RI"}, "0xA1, 0xB2, 0xC3, 0xD4"},
      {2, {"$WH123456789ABC", "$WI12345678"}, {"$RH", "$RI"}, "0xA1, 0xB2, 0xC3, 0xD4, 0x5, 0x6"},
      {3,
       {"$WH123456789ABCDEF0", "$WI12345678"},
       {"$RH", "$RI"},
       "0xA1, 0xB2, 0xC3, 0xD4, 0x5, 0x6, 0x7, 0x8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The board's ID differs from the code in the file, so the read log shows the board's bytes
    // and the write frames show the file's.
    SimBoard board({"--id", "A1B2C3D405060708"});
    ASSERT_TRUE(board.Ready());
    const std::string config = SettingsFile(board.Dir(), [&](Panel& p) {
      const char* bytes[8] = {"F0", "DE", "BC", "9A", "78", "56", "34", "12"};
      for (int i = 0; i < 8; ++i) p.SetText(p.Find("Text_IDcode_" + std::to_string(i)), bytes[i]);
      p.SetOption(p.Find("Combo_Code_2"), c.length);
    });

    const CliRun read = board.Cli({"id-read", "--config", config});
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out,
              " > Read ID...\r\n\r\n" + c.readLog + "\r\n ... Ok\r\nstatus: Read ID Completed\n");
    // Frame count after id-read, so FramesSince(mark) holds only the id-write run.
    const size_t mark = board.Frames().size();

    const CliRun write = board.Cli({"id-write", "--config", config});
    EXPECT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.out, " > Write ID...\r\n ... Ok\r\nstatus: Write Control Register Completed\n");
    EXPECT_EQ(board.FramesSince(mark), AfterScan(c.write));
    // The whole trace is the read run then the write run, which also pins the read run's frames to
    // c.read.
    EXPECT_EQ(board.FramesSince(0), [&] {
      auto first = AfterScan(c.read);
      auto second = AfterScan(c.write);
      first.insert(first.end(), second.begin(), second.end());
      return first;
    }());
  }
}

TEST(BoardCli, FifoWriteAndReadOfSixtyFourBytes) {
  SimBoard probe;
  // probe only supplies a unique folder name: the RX file is named beside that folder because it
  // must exist before `board` starts with --rx-fifo.
  const std::string rxFile = probe.Dir() + "-rx.txt";
  {
    std::ofstream rx(rxFile, std::ios::binary);
    // 64 bare hex values, ff down to c0 (0xFF - 63), one per line.
    for (int i = 0; i < 64; ++i) rx << std::hex << (0xFF - i) << "\n";
  }
  SimBoard board({"--rx-fifo", rxFile});
  ASSERT_TRUE(board.Ready());
  const std::string txFile = board.Dir() + "/tx.txt";
  {
    std::ofstream tx(txFile, std::ios::binary);
    // TX bytes are i * 3 for i from 0 to 63, so 0x00 to 0xBD, two hex digits and CR LF each.
    for (int i = 0; i < 64; ++i) tx << *HexValueText(i * 3, 2) << "\r\n";
  }

  const CliRun write = board.Cli({"fifo-write", txFile});
  EXPECT_EQ(write.code, 0) << write.err;
  EXPECT_EQ(write.out, " > Tx FIFO Reset Pointer\r\n ... Ok\r\nstatus: Write TX FIFO Completed\n");
  std::vector<std::string> packets;
  for (int p = 0; p < 4; ++p) {
    std::string frame = "$F" + std::to_string(p + 1);
    for (int i = 0; i < 16; ++i) frame += *HexValueText((16 * p + i) * 3, 2);
    packets.push_back(frame);
  }
  packets.push_back("$WF");
  EXPECT_EQ(board.Frames(), AfterScan(packets));
  // First packet traced by hand: bytes 0, 3, 6 up to 45 give 00 03 06 ... 2D after $F1.
  EXPECT_EQ(packets[0], "$F1000306090C0F1215181B1E2124272A2D");

  const CliRun read = board.Cli({"fifo-read"});
  EXPECT_EQ(read.code, 0) << read.err;
  std::string log = " > Read RX FIFO...\r\n\r\n";
  for (int i = 0; i < 64; ++i) log += "0x" + *HexValueText(0xFF - i, 2) + "\r\n";
  EXPECT_EQ(read.out, log + " ... Ok\r\nstatus: Read RX FIFO Completed\n");
  std::filesystem::remove(rxFile);
}

TEST(BoardCli, UsageAndFileErrorsExitWithTwoAndSendNothing) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  // Each command line is rejected for its arguments or for a named file that cannot be read.
  const std::vector<std::vector<std::string>> commands = {
      {"read", "01"},     // "----" in the read list
      {"write", "08"},    // "----" in the write list
      {"write", "PB15"},  // no such page
      {"strobe", "sideways"},
      {"fifo-write", board.Dir() + "/missing.txt"},
      {"load-all", "--config", board.Dir() + "/missing.cfg"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const CliRun run = board.Cli(command);
    EXPECT_EQ(run.code, 2) << run.out << run.err;
    EXPECT_FALSE(run.err.empty());
  }
  // Across all six runs not one frame reached the board, not even the scan.
  EXPECT_TRUE(board.Frames().empty());
}

TEST(BoardCli, RefusedCommandExitsWithOne) {
  // A refusal from the board gives exit 1 and only the Fail status, with no log line.
  SimBoard board({"--fault", "nak:S1"});
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"tfr"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "status: Tx FIFO Reset Pointer Fail\n");
}

}  // namespace
}  // namespace rfreg::testing
