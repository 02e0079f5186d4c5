// SPDX-License-Identifier: GPL-3.0-or-later
// The C header that rfreg-cli exports, replayed, against the frames a real Load All
// of the same settings file sends to rfreg-sim.
#include "config/config_file.h"
#include "document/document.h"
#include "e2e_harness.h"
#include "tests/support/header_replay.h"

namespace rfreg::testing {
namespace {

// One settings file to build: each pair names a panel control and the text typed into it; every
// other control keeps what a fresh Document gives it.
struct SettingsCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> texts;
  int idLength;  // option of the ID length field
};

const std::vector<SettingsCase> kFiles = {
    {"868.3 MHz, byte pages, six-byte ID",
     {{"RF_freq_0", "868.3"},
      {"Text_PagePB9_0", "11"},
      {"Text_PagePB9_15", "FF"},
      {"Text_PagePB12_16", "7F"},
      {"Text_PagePB14_8", "200"},
      {"Text_IDcode_7", "12"},
      {"Text_IDcode_2", "9A"}},
     2},
    {"crystal 16 MHz, four-byte ID",
     {{"crystal_freq_0", "16"}, {"Text_SDR", "12"}, {"Text_IDcode_4", "C4"}},
     1},
};

// Each file is written from a panel, exported as a C header with no board, then loaded onto the
// simulator with load-all; the header, compiled and replayed, must send the same register frames
// and ID code.
TEST(ExportReplay, HeaderReplaysLoadAllOfTheSameFile) {
  for (const SettingsCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    SimBoard board;
    ASSERT_TRUE(board.Ready());
    {
      // The Document lives only in this block: later steps use the settings file on disk alone.
      Document document;
      Panel& panel = document.panel();
      for (const auto& [control, text] : c.texts) panel.SetText(panel.Id(control), text);
      panel.SetOption(panel.Id("Combo_Code_2"), c.idLength);
      std::string error;
      ASSERT_TRUE(WriteConfigFile(panel, board.Dir() + "/settings.cfg", &error)) << error;
    }
    // export needs no board.
    const CliRun exported = RunCli({"export", board.Dir() + "/settings.cfg", "--format", "c", "-o",
                                    board.Dir() + "/settings.h"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const CliRun loaded = board.Cli({"load-all", "--config", board.Dir() + "/settings.cfg"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    // The board's trace, scan included, split into the register frames and ID code the replay is
    // held to.
    const SentLoadAll sent = SplitLoadAll(board.Frames());
    // 88 register frames for either file, whatever its settings.
    EXPECT_EQ(sent.registerFrames.size(), 88u);
    // The same header is built once as C and once as C++.
    for (const bool cpp : {false, true}) {
      const Replay replay = CompileAndReplay(board.Dir(), cpp);
      ASSERT_EQ(replay.compileErrors, "");
      EXPECT_EQ(replay.exitCode, 0);
      EXPECT_EQ(replay.frames, sent.registerFrames);
      EXPECT_EQ(replay.idCode, sent.idCode);
    }
  }
}

}  // namespace
}  // namespace rfreg::testing
