// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/files_fixture.h"
#include "tests/support/startup_settings.h"

namespace rfreg {
namespace {

// A scratch folder of the test's own for settings files.
class DocumentTest : public ScratchFolder {
 protected:
  // The start-up settings with the RF box of the fractional-N column set to `rf`, saved.
  std::string SavedWithRf(const std::string& name, const std::string& rf) {
    Document other;
    other.panel().SetText(other.panel().Id("RF_freq_0"), rf);
    const std::string path = Path(name);
    std::string error;
    EXPECT_TRUE(WriteConfigFile(other.panel(), path, &error)) << error;
    return path;
  }

  // A user's typing into one box, as one step of the history.
  static void Type(Document& d, const std::string& box, const std::string& text) {
    Panel& p = d.panel();
    const int id = p.Id(box);
    d.history().Edit(id, [&] { p.TypeText(id, text); });
    d.history().Commit();
  }

  static std::string Row(const Document& d, int row) { return d.panel().List(0).rows[row]; }

 private:
};

TEST_F(DocumentTest, StartsAsTheProgramStarts) {
  Document d;
  const Panel& p = d.panel();
  // The settings file holds the calculator's registers: start-up ran with it attached.
  std::string expected;
  for (const std::string& line : testing::StartupFileLines()) expected += line + "\r\n";
  EXPECT_EQ(ConfigFileText(p), expected);
  EXPECT_EQ(p.Label("ncounter_0"), "33.84375");
  EXPECT_EQ(p.Label("lbl_SynthFreq_0"), "433.200000");
  EXPECT_EQ(p.Label("lbl_SynthFreq_1"), "432.000000");
  EXPECT_EQ(p.ConfigDirty, 0);
  EXPECT_EQ(d.history().Steps(), 1u);
  EXPECT_FALSE(d.history().CanUndo());
  EXPECT_TRUE(d.config().currentFile.empty());
}

TEST_F(DocumentTest, RfFrequencyEditReachesTheRegistersOfThatDocumentOnly) {
  Document d;
  Document untouched;
  Type(d, "RF_freq_0", "433.92");
  // N = 33.9: IP stays 33, FP = 0.9 * 65536 = 58982.4, truncated.
  EXPECT_EQ(d.panel().image.MainReg[0x02], 0xE666);
  EXPECT_EQ(Row(d, 2), "[02] PLL II\t0xE666");
  EXPECT_EQ(Row(d, 1), "[01] PLL I\t0x0021");
  EXPECT_EQ(d.panel().Label("ncounter_0"), "33.9");
  EXPECT_EQ(d.panel().ConfigDirty, -1);
  EXPECT_EQ(untouched.panel().image.MainReg[0x02], 0xD800);
  EXPECT_EQ(untouched.panel().Label("ncounter_0"), "33.84375");
}

TEST_F(DocumentTest, WorkingTextFollowsBoxesRegistersAndUndo) {
  Document d;
  const Panel& p = d.panel();
  Type(d, "RF_freq_0", "433.92");
  EXPECT_EQ(p.Label("lbl_SynthFreq_0"), "433.919922");
  EXPECT_EQ(p.Label("lbl_SynthError_0"), "-78.125");
  EXPECT_EQ(p.Label("lbl_SynthPpm_0"), "-0.18");

  // A register edited by hand: the working reads the registers, not the boxes.
  Type(d, "Text_FP_0", "55296");
  EXPECT_EQ(p.Get("RF_freq_0").text, "433.92");
  EXPECT_EQ(p.Label("lbl_SynthFreq_0"), "433.200000");
  EXPECT_EQ(p.Label("lbl_SynthError_0"), "-720000");

  // The integer-N column's divider: R = RIC + 1 = 4 divides the 12 MHz crystal.
  Type(d, "Text_PLL6_0", "3");
  EXPECT_EQ(p.Label("lbl_SynthFreq_1"), "108.000000");
  EXPECT_EQ(p.Label("lbl_SynthStep_1"), "3000000");

  ASSERT_TRUE(d.history().Undo());
  EXPECT_EQ(p.Label("lbl_SynthFreq_1"), "432.000000");
  ASSERT_TRUE(d.history().Undo());
  EXPECT_EQ(p.Label("lbl_SynthFreq_0"), "433.919922");
  ASSERT_TRUE(d.history().Undo());
  EXPECT_EQ(p.Label("lbl_SynthFreq_0"), "433.200000");
  EXPECT_EQ(p.Label("lbl_SynthError_0"), "0");
  EXPECT_EQ(p.ConfigDirty, 0);
}

TEST_F(DocumentTest, OpeningAFileRestartsTheHistory) {
  const std::string path = SavedWithRf("opened.cfg", "433.92");
  Document d;
  Type(d, "Text_FP_0", "100");
  ASSERT_TRUE(d.history().CanUndo());

  std::string error;
  ASSERT_TRUE(d.Open(path, &error)) << error;
  EXPECT_EQ(d.history().Steps(), 1u);
  EXPECT_FALSE(d.history().CanUndo());
  EXPECT_FALSE(d.history().CanRedo());
  EXPECT_EQ(d.panel().ConfigDirty, 0);
  EXPECT_EQ(d.panel().Label("caption"), "Korvath_20210413[ opened.cfg ]");
  EXPECT_EQ(d.panel().image.MainReg[0x02], 0xE666);
  EXPECT_EQ(d.panel().Label("lbl_SynthFreq_0"), "433.919922");

  // Undo goes back to the file, never to what was there before it.
  Type(d, "Text_FP_0", "100");
  ASSERT_TRUE(d.history().Undo());
  EXPECT_FALSE(d.history().CanUndo());
  EXPECT_EQ(d.panel().image.MainReg[0x02], 0xE666);
  EXPECT_EQ(d.panel().ConfigDirty, 0);
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedKeepsSettingsAndHistory) {
  Document d;
  Type(d, "RF_freq_0", "433.92");
  const SettingsSnapshot before = d.panel().Snapshot();
  std::string error;
  EXPECT_FALSE(d.Open(Path("missing.cfg"), &error));
  EXPECT_NE(error.find("missing.cfg"), std::string::npos) << error;
  EXPECT_TRUE(d.panel().Snapshot() == before);
  EXPECT_EQ(d.history().Steps(), 2u);
  EXPECT_TRUE(d.history().CanUndo());
  EXPECT_EQ(d.panel().ConfigDirty, -1);
}

}  // namespace
}  // namespace rfreg
