// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "config_fixture.h"

namespace rfreg {
namespace {

// Load uses ASSERT inside a helper, so a failure returns only from the helper and the test goes
// on. Each case therefore checks its values afterwards.
class Open : public StartedPanel {
 protected:
  // The lines of the file the start-up settings give.
  std::vector<std::string> DefaultLines() const {
    std::vector<std::string> lines;
    const std::string text = ConfigFileText(panel);
    for (size_t pos = 0; pos < text.size();) {
      const size_t end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }
  void Load(const std::string& bytes, const std::string& name = "in.cfg") {
    Spit(Path(name), bytes);
    std::string error;
    ASSERT_TRUE(LoadConfigFile(panel, state, Path(name), &error)) << error;
  }
  // Reads the live main register image, not the stored file copy.
  int32_t Main(int a) const { return panel.image.MainReg[static_cast<size_t>(a)]; }
};

// The caption keeps what follows the last slash or backslash, so "mixed/dir\\b" gives "b".
TEST(OpenedCaption, FileNameWithoutItsFolder) {
  EXPECT_EQ(OpenedCaption("C:\\data\\a.cfg"), std::string(kLabelName) + "[ a.cfg ]");
  EXPECT_EQ(OpenedCaption("/home/lab/plans/868 MHz.cfg"),
            std::string(kLabelName) + "[ 868 MHz.cfg ]");
  EXPECT_EQ(OpenedCaption("mixed/dir\\b"), std::string(kLabelName) + "[ b ]");
  EXPECT_EQ(OpenedCaption("plain"), std::string(kLabelName) + "[ plain ]");
}

TEST_F(Open, EditedFileComesBackAndMarksTheSettingsUnchanged) {
  std::vector<std::string> lines = DefaultLines();
  lines[11 + 0x0C] = "171";    // ADC: RTH 0xAB
  lines[27 + 15] = "2016";     // WCAL bits 10:5 (MRCT low part 63)
  lines[43 + 5] = "61440";     // SYN bits 15:12 (MRCT high part 15)
  lines[3] = "7E";
  lines[123] = "F0";
  Load(CrLf(lines), "edited.cfg");
  EXPECT_EQ(Main(0x0C), 171);
  EXPECT_EQ(TextOf("Text_ADC_0"), "171");
  // The two parts combine as 15 * 64 + 63 = 1023.
  EXPECT_EQ(TextOf("Text_Page15_5"), "1023");
  EXPECT_EQ(panel.image.PageAReg[15], 2016);
  EXPECT_EQ(panel.image.PageBReg[5], 61440);
  EXPECT_EQ(TextOf("Text_IDcode_7"), "7E");
  EXPECT_EQ(TextOf("Text_PagePB12_16"), "F0");
  // 171 is shown in the list as 0x00AB.
  EXPECT_EQ(panel.List(0).rows[12], "[0C] ADC\t0x00AB");
  EXPECT_EQ(panel.Label("caption"), std::string(kLabelName) + "[ edited.cfg ]");
  EXPECT_EQ(panel.Sel().visibleFrames, 0);  // the main register frames in front
  EXPECT_EQ(panel.ConfigDirty, 0);
}

TEST_F(Open, FrequencyLinesSplitAtCommas) {
  struct Case {
    const char* line;
    const char* box0;
    const char* box1;
  };
  const Case cases[] = {
      {"16,24", "16", "24"},
      {"12.8", "12.8", "24"},         // no comma: index 0 only
      {"", "12.8", "24"},             // empty: neither
      {"1,2,3", "1", "2"},            // further parts ignored
      {",9", "", "9"},
      {"11,", "11", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = DefaultLines();
    lines[0] = c.line;
    Load(CrLf(lines));
    EXPECT_EQ(TextOf("crystal_freq_0"), c.box0);
    EXPECT_EQ(TextOf("crystal_freq_1"), c.box1);
  }
}

// A register line that is no value 0..65535 makes the file no settings file: it is
// refused naming the line, and nothing changes.
TEST_F(Open, RegisterLineThatIsNoValueRefusesTheFile) {
  std::vector<std::string> first = DefaultLines();
  first[11 + 0x0C] = "99";
  first[11 + 0x0D] = "3";
  Load(CrLf(first));
  ASSERT_EQ(Main(0x0C), 99);
  const std::string before = ConfigFileText(panel);

  // The bad values include an empty line, 2^32, hexadecimal and values just outside 0 to 65535.
  for (const char* bad : {"12abc", "abc", "1.5", "", "4294967296", "0x10", "1 2", "-1", "65536"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> lines = DefaultLines();
    lines[11 + 0x0C] = bad;
    lines[11 + 0x0D] = "2";
    Spit(Path("bad.cfg"), CrLf(lines));
    std::string error;
    EXPECT_FALSE(LoadConfigFile(panel, state, Path("bad.cfg"), &error));
    EXPECT_EQ(error, "Cannot open \"" + Path("bad.cfg") + "\": it is not a settings file (line 24, \"" +
                         bad + "\", is no register value: a whole number 0 to 65535 belongs there)");
    // The bad file also held "2" for 0x0D, yet the stored 3 stays: nothing from a refused file is
    // taken in, not even its valid lines.
    EXPECT_EQ(state.file.FileMainReg[0x0C], 99);
    EXPECT_EQ(state.file.FileMainReg[0x0D], 3);
    EXPECT_EQ(ConfigFileText(panel), before);
  }
  std::vector<std::string> lines = DefaultLines();
  // Register lines accept surrounding blanks and a plus sign, unlike frequency lines.
  lines[11 + 0x0C] = " +7 ";
  Load(CrLf(lines));
  EXPECT_EQ(Main(0x0C), 7);
  // The 24-bit button command takes its 24 bits.
  lines[43 + 14] = "16777215";
  Load(CrLf(lines));
  EXPECT_EQ(panel.image.PageBReg[14], 16777215);
}

// Only the frequency and ID lines are present, and the absent registers decode as zero.
TEST_F(Open, ShortFileOfFrequenciesAndIdCodeDecodesZeroRegisters) {
  std::vector<std::string> lines = DefaultLines();
  lines.resize(11);
  lines[0] = "16,12";
  lines[4] = "AB";
  Load(CrLf(lines));
  EXPECT_EQ(TextOf("crystal_freq_0"), "16");
  EXPECT_EQ(TextOf("Text_IDcode_6"), "AB");
  EXPECT_EQ(Main(0x00), 0);
  EXPECT_EQ(Main(0x0A), 0);
  EXPECT_EQ(panel.image.PageAReg[0], 0);
  EXPECT_EQ(panel.image.PageBReg[0], 0);
  // IP 33 is the whole part of 433.2 / 12.8 = 33.84375.
  EXPECT_EQ(Main(0x01), 33);  // IP still from the calculator
  // R = 16 / 12.8 = 1.25, from the new crystal text and the unchanged compare frequency.
  EXPECT_EQ(panel.Label("rcounter_0"), "1.25");
  EXPECT_EQ(panel.Label("lbl_FIFO_0"), "Byte count=1");
}

// Lines a shorter file lacks take the values of the previous file, not the live edit: 77 stays,
// not 5.
TEST_F(Open, ShortFileKeepsTheCellsOfThePreviousLoad) {
  std::vector<std::string> full = DefaultLines();
  full[11 + 0x0C] = "77";
  full[27 + 1] = "300";
  Load(CrLf(full));
  ASSERT_EQ(Main(0x0C), 77);
  Text("Text_ADC_0", "5");  // the live setting differs from the previous file
  std::vector<std::string> shorter = DefaultLines();
  shorter.resize(11 + 4);
  Load(CrLf(shorter));
  EXPECT_EQ(Main(0x0C), 77);
  EXPECT_EQ(panel.image.PageAReg[1], 300);
}

TEST_F(Open, LineEndsAndExtraLines) {
  std::vector<std::string> lines = DefaultLines();
  lines[11 + 0x0C] = "66";
  std::string lf;
  for (const std::string& l : lines) lf += l + "\n";
  // Lines past the 124th, such as "junk", are ignored.
  Load(lf + "junk\n1,2\n");
  EXPECT_EQ(Main(0x0C), 66);
  EXPECT_EQ(TextOf("Text_PagePB12_16"), "00");

  lines[11 + 0x0C] = "65";
  std::string cr;
  for (const std::string& l : lines) cr += l + "\r";
  Load(cr);
  EXPECT_EQ(Main(0x0C), 65);

  // No line end after the last line: it still counts.
  lines[123] = "5D";
  std::string unterminated = CrLf(lines);
  // Drops the final CR LF.
  unterminated.resize(unterminated.size() - 2);
  Load(unterminated);
  EXPECT_EQ(TextOf("Text_PagePB12_16"), "5D");
}

// /dev/zero is refused by its type, before any read, since reading it would never end.
TEST_F(Open, EndlessFileIsRefusedNotReadInPart) {
  std::string error;
  EXPECT_FALSE(LoadConfigFile(panel, state, "/dev/zero", &error));
  EXPECT_EQ(error, "Cannot open \"/dev/zero\": it is a character device, not a settings file");
  EXPECT_EQ(TextOf("crystal_freq_0"), "12.8");
  EXPECT_EQ(panel.ConfigDirty, 0);
}

TEST_F(Open, FrequencyLinesRunTheCalculatorAndRegisterLinesWin) {
  std::vector<std::string> lines = DefaultLines();
  lines[2] = "868.3,432";   // N = 67.8359375: IP 67, FP 54784
  lines[11 + 1] = "511";    // IP bits 8:0 of the file differ
  lines[11 + 2] = "1234";
  lines[11 + 5] = "99";
  lines[11 + 6] = "12293";  // RFC 3, RIC 5
  Load(CrLf(lines));
  EXPECT_EQ(panel.Label("ncounter_0"), "67.8359375");
  // R = 12.8 / 12.8 = 1, because the crystal and compare lines are unchanged.
  EXPECT_EQ(panel.Label("rcounter_0"), "1");
  // Register lines are applied after the calculator, so the file's 1234 replaces the computed FP
  // 54784.
  EXPECT_EQ(Main(0x02), 1234);
  EXPECT_EQ(Main(0x05), 99);
  EXPECT_EQ(Main(0x06), 12293);
  EXPECT_EQ(TextOf("Text_IP_0"), "511");
  EXPECT_EQ(Main(0x01), 67);  // Text_IP has no event: the calculator's bits stay
  EXPECT_EQ(panel.ConfigDirty, 0);
}

}  // namespace
}  // namespace rfreg
