// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "config_fixture.h"
#include "tests/support/startup_settings.h"

namespace rfreg {
namespace {

using FileText = StartedPanel;

// The start-up panel's text must match the 124 reference lines, and a save must write exactly
// those bytes.
TEST_F(FileText, StartUpSettingsGiveTheKnownFile) {
  const std::vector<std::string>& expected = testing::StartupFileLines();
  ASSERT_EQ(expected.size(), 124u);
  EXPECT_EQ(ConfigFileText(panel), CrLf(expected));

  ASSERT_TRUE(WriteConfigFile(panel, Path("start.cfg"), nullptr));
  EXPECT_EQ(Slurp(Path("start.cfg")), CrLf(expected));
}

// Layout: 0 to 2 are frequencies, 3 to 10 the ID code bytes, 11 to 26 main, 27 to 42 page A, 43 to
// 74 page B, 75 to 90 PB9, 91 to 106 PB10, and 107 to 123 PB12 with 17 boxes.
TEST_F(FileText, EveryBoxLandsOnItsOwnLine) {
  Text("crystal_freq_1", "16");
  Text("compare_freq_0", "6.4");
  Text("RF_freq_1", "868.");
  for (int i = 0; i < 8; ++i) Text("Text_IDcode_" + std::to_string(i), "I" + std::to_string(i));
  for (int i = 0; i < 16; ++i) Text("Text_PagePB9_" + std::to_string(i), "K" + std::to_string(i));
  for (int i = 0; i < 16; ++i) Text("Text_PagePB10_" + std::to_string(i), "D" + std::to_string(i));
  for (int i = 0; i < 17; ++i) Text("Text_PagePB12_" + std::to_string(i), "N" + std::to_string(i));
  panel.SetCell(Group::Main, 8, 4660);  // a page value left in the window cell is saved as it is
  // 0x123456 is written in decimal as 1193046, and -7 keeps its sign. Saving does not cut values
  // to 16 bits.
  panel.SetCell(Group::PageB, 14, 0x123456);
  panel.SetCell(Group::PageB, 31, -7);

  const std::string text = ConfigFileText(panel);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    // Every line, the last included, must end with CR LF.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 124u);
  // Box 0 and box 1 of a pair are joined by a comma on one line.
  EXPECT_EQ(lines[0], "12.8,16");
  EXPECT_EQ(lines[1], "6.4,12");
  // "868." is stored exactly as typed, trailing point included.
  EXPECT_EQ(lines[2], "433.2,868.");
  EXPECT_EQ(lines[3], "I7");  // high byte first
  EXPECT_EQ(lines[10], "I0");
  EXPECT_EQ(lines[11 + 8], "4660");
  EXPECT_EQ(lines[43 + 14], "1193046");
  EXPECT_EQ(lines[43 + 31], "-7");
  EXPECT_EQ(lines[75], "K0");
  EXPECT_EQ(lines[90], "K15");
  EXPECT_EQ(lines[91], "D0");
  EXPECT_EQ(lines[107], "N0");
  EXPECT_EQ(lines[123], "N16");
}

// Saves, loads into a separate Document, and saves again: the bytes must match. Every control, the
// computed labels and the three register lists must also match.
TEST_F(FileText, SaveOpenSaveGivesTheSameBytes) {
  // Edits of every kind: fields, calculator, ID code, byte boxes.
  panel.SetChecked(Id("Check_PLL4_14"), true);
  panel.SetOption(Id("Combo_RX1_7"), 5);
  Text("Text_ADC_0", "200");
  Text("Text_Page15_5", "1023");
  Text("Text_PagePB14_16", "9");
  Text("RF_freq_0", "868.3");
  Text("compare_freq_1", "6");
  Text("Text_IDcode_3", "5A");
  Text("Text_PagePB12_16", "C3");
  ASSERT_TRUE(WriteConfigFile(panel, Path("a.cfg"), nullptr));
  const std::string first = Slurp(Path("a.cfg"));

  Document otherDocument;
  Panel& other = otherDocument.panel();
  ConfigState& otherState = otherDocument.config();
  ASSERT_TRUE(LoadConfigFile(other, otherState, Path("a.cfg"), nullptr));
  // A freshly loaded file counts as unchanged.
  EXPECT_EQ(other.ConfigDirty, 0);
  ASSERT_TRUE(WriteConfigFile(other, Path("b.cfg"), nullptr));
  EXPECT_EQ(Slurp(Path("b.cfg")), first);

  for (int id = 0; id < panel.ControlCount(); ++id) {
    const Control& mine = panel.At(id);
    const Control& theirs = other.At(id);
    EXPECT_EQ(mine.checked, theirs.checked) << mine.name;
    EXPECT_EQ(mine.option, theirs.option) << mine.name;
    EXPECT_EQ(mine.text, theirs.text) << mine.name;
  }
  for (const char* label :
       {"rcounter_0", "ncounter_0", "rcounter_1", "ncounter_1", "lbl_TxDevFreq_0", "lbl_FIFO_0"}) {
    EXPECT_EQ(panel.Label(label), other.Label(label)) << label;
  }
  EXPECT_EQ(other.Label("lbl_TxDevFreq_0"), "50");
  for (int g = 0; g < 3; ++g) EXPECT_EQ(panel.List(g).rows, other.List(g).rows);
  EXPECT_EQ(other.Label("caption"), std::string(kLabelName) + "[ a.cfg ]");
}

}  // namespace
}  // namespace rfreg
