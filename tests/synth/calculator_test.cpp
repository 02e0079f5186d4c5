// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "document/document.h"
#include "synth/synth.h"
#include "tests/support/startup_settings.h"

namespace rfreg {
namespace {

// A panel as the program starts: calculator attached, then the whole start-up.
class Calculator : public ::testing::Test {
 protected:
  // Set writes a box by name through SetText, and the labels and registers change right after it,
  // so every edit below runs the calculator just as a typed change would.
  void Set(const std::string& name, const std::string& text) {
    panel.SetText(panel.Find(name), text);
  }
  const std::string& TextOf(const std::string& name) const { return panel.Get(name).text; }
  const std::string& Label(const std::string& name) const { return panel.Label(name); }
  // Main reads main register `a` from the panel's image; the index is cast to size_t unchecked, so
  // `a` must be 0 to 15.
  int32_t Main(int a) const { return panel.image.MainReg[static_cast<size_t>(a)]; }

  // Each test builds a fresh Document, so each starts from the start-up state, with ConfigDirty at
  // 0.
  Document document;
  Panel& panel = document.panel();
};

// The start-up plan is crystal 12.8, compare 12.8, RF 433.2: R = 1 and N = 433.2 / 12.8 =
// 33.84375, so IP = 33 (0x0021) and FP = 0.84375 * 65536 = 55296 (0xD800); the integer column
// gives 432 / 12 = 36.
TEST_F(Calculator, StartUpShowsTheDefaultPlan) {
  EXPECT_EQ(Label("rcounter_0"), "1");
  EXPECT_EQ(Label("ncounter_0"), "33.84375");
  EXPECT_EQ(Label("rcounter_1"), "1");
  EXPECT_EQ(Label("ncounter_1"), "36");
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "100");
  EXPECT_EQ(Label("lbl_FIFO_0"), "Byte count=64");
  // A fresh panel's log holds one space, not an empty string.
  EXPECT_EQ(panel.Log(), " ");
  EXPECT_EQ(TextOf("Text_IP_0"), "33");
  EXPECT_EQ(TextOf("Text_FP_0"), "55296");
  EXPECT_EQ(TextOf("Text_PLL5_0"), "36");
  EXPECT_EQ(TextOf("Text_PLL6_0"), "0");
  EXPECT_EQ(TextOf("Text_PLL6_12"), "0");
  EXPECT_EQ(panel.List(0).rows[1], "[01] PLL I\t0x0021");
  EXPECT_EQ(panel.List(0).rows[2], "[02] PLL II\t0xD800");
  EXPECT_EQ(panel.List(0).rows[5], "[05] PLL V\t0x0024");
  EXPECT_EQ(panel.List(0).rows[6], "[06] PLL VI\t0x0000");
  EXPECT_EQ(panel.ConfigDirty, 0);
}

// Besides the list rows, every cell of the three register groups is checked against the start-up
// settings file, so the image and the file cannot drift apart.
TEST_F(Calculator, StartUpRegisterValues) {
  const std::vector<std::string> main = {"[00] System clock\t0x0020", "[01] PLL I\t0x0021",
                                         "[02] PLL II\t0xD800",       "[03] PLL III\t0x0000",
                                         "[04] PLL IV\t0x0620",       "[05] PLL V\t0x0024",
                                         "[06] PLL VI\t0x0000",       "[07] Crystal\t0x0000",
                                         "[08] PageA 0~15",           "[09] PageB 0~4",
                                         "[0A] Rx I\t0x1890",         "[0B] Rx II\t0x500B",
                                         "[0C] ADC\t0x0000",          "[0D] Pin control\t0x0002",
                                         "[0E] Calibration\t0x0000",  "[0F] Mode control\t0x0000",
                                         "ID Code & FIFO Control"};
  EXPECT_EQ(panel.List(0).rows, main);
  using testing::StartupCell;
  for (size_t a = 0; a < 16; ++a)
    EXPECT_EQ(panel.image.MainReg[a], StartupCell(testing::kStartupMainLine, a)) << a;
  for (size_t p = 0; p < 16; ++p)
    EXPECT_EQ(panel.image.PageAReg[p], StartupCell(testing::kStartupPageALine, p)) << p;
  for (size_t p = 0; p < 32; ++p)
    EXPECT_EQ(panel.image.PageBReg[p], StartupCell(testing::kStartupPageBLine, p)) << p;
}

// LabelNumber keeps 15 significant digits and drops trailing zeros: 604 / 3 comes out with twelve
// 3s after "201".
TEST(LabelNumber, FifteenSignificantDigitsWithoutTrailingZeros) {
  EXPECT_EQ(LabelNumber(1.0), "1");
  EXPECT_EQ(LabelNumber(36.0), "36");
  EXPECT_EQ(LabelNumber(433.2 / 12.8), "33.84375");
  EXPECT_EQ(LabelNumber(604.0 / 3.0), "201.333333333333");
  EXPECT_EQ(LabelNumber(12.0 / 5.0), "2.4");
  EXPECT_EQ(LabelNumber(0.0), "0");
  // Negative zero prints as "0", not "-0".
  EXPECT_EQ(LabelNumber(-0.0), "0");
}

// One row of the fractional column: the three typed frequencies, the R and N labels, the box
// texts, and the values registers 01 and 02 must end up with.
struct FractionalCase {
  const char* crystal;
  const char* compare;
  const char* rf;
  const char* r;
  const char* n;
  const char* ip;   // Text_IP_0
  const char* fp;   // Text_FP_0
  const char* rfc;  // Text_PLL6_12
  int32_t reg1;
  int32_t reg2;
};

TEST_F(Calculator, FractionalColumn) {
  // R is crystal / compare and N is RF / compare. FP is the fraction of N times 65536, truncated:
  // for 433 / 5 = 86.6, 0.6 * 65536 = 39321.6 gives 39321. RFC is the truncated R minus 1: 12
  // gives 11 and 2.4 gives 1.
  const FractionalCase cases[] = {
      // IP is shown whole; the register keeps 2416 AND 0x1FF = 368.
      {"12", "1", "2416", "12", "2416", "2416", "0", "11", 368, 0},
      {"12.8", "12.8", "433.2", "1", "33.84375", "33", "55296", "0", 0x0021, 0xD800},
      // R = 2.4 is truncated for RFC.
      {"12", "5", "433", "2.4", "86.6", "86", "39321", "1", 86, 39321},
      {"12", "5", "10.25", "2.4", "2.05", "2", "3276", "1", 2, 3276},
      // A frequency text reads as the number at its start.
      {"12.8.5", "12.8x", "433.2 MHz", "1", "33.84375", "33", "55296", "0", 0x0021, 0xD800},
      // N too large for IP's 16-bit integer: IP and FP become 0.
      {"12", "1", "40000", "12", "40000", "0", "0", "11", 0, 0},
      // A compare frequency above the crystal (R < 1): RFC stays at 0, never -1.
      {"12", "24", "432", "0.5", "18", "18", "0", "0", 18, 0},
      {"", "12", "432", "0", "36", "36", "0", "0", 36, 0},
  };
  for (const FractionalCase& c : cases) {
    SCOPED_TRACE(std::string(c.crystal) + " / " + c.compare + " / " + c.rf);
    Set("crystal_freq_0", c.crystal);
    Set("compare_freq_0", c.compare);
    Set("RF_freq_0", c.rf);
    EXPECT_EQ(Label("rcounter_0"), c.r);
    EXPECT_EQ(Label("ncounter_0"), c.n);
    EXPECT_EQ(TextOf("Text_IP_0"), c.ip);
    EXPECT_EQ(TextOf("Text_FP_0"), c.fp);
    EXPECT_EQ(TextOf("Text_PLL6_12"), c.rfc);
    EXPECT_EQ(Main(1), c.reg1);
    EXPECT_EQ(Main(2), c.reg2);
    // RFC sits from bit 12 of register 06 up, so shifting the register right by 12 must give the
    // RFC box's value.
    EXPECT_EQ(Main(6) >> 12, std::stoi(c.rfc));
    EXPECT_EQ(panel.ConfigDirty, -1);
    // Each change sets ConfigDirty to -1. Resetting it here lets the next case prove that its own
    // edit set it again.
    panel.MarkUnchanged();
  }
}

struct IntegerCase {
  const char* crystal;
  const char* compare;
  const char* rf;
  const char* r;
  const char* n;
  const char* ia;   // Text_PLL5_0
  const char* ric;  // Text_PLL6_0
};

TEST_F(Calculator, IntegerColumnRoundsRHalfToEven) {
  // R rounds half to even before RIC = R - 1 is taken: 2.4 gives 2 and 2.5 gives 2 (both RIC 1),
  // while 3.5 gives 4 (RIC 3). IA is RF / compare, so 432 / 4.8 = 90.
  const IntegerCase cases[] = {
      {"12", "12", "432", "1", "36", "36", "0"},
      {"12", "5", "432", "2.4", "86.4", "86", "1"},
      {"12", "4.8", "432", "2.5", "90", "90", "1"},
      {"14", "4", "432", "3.5", "108", "108", "3"},
      {"12", "6", "432", "2", "72", "72", "1"},
      // R rounds to 0 (R < 1), or is too large for 16 bits: RIC stays at 0, never -1.
      {"12", "48", "432", "0.25", "9", "9", "0"},
      {"40000", "1", "432", "40000", "432", "432", "0"},
      // IA is clamped by its own box to 15 bits.
      {"12", "0.001", "432", "12000", "432000", "32767", "4095"},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string(c.crystal) + " / " + c.compare + " / " + c.rf);
    Set("crystal_freq_1", c.crystal);
    Set("compare_freq_1", c.compare);
    Set("RF_freq_1", c.rf);
    EXPECT_EQ(Label("rcounter_1"), c.r);
    EXPECT_EQ(Label("ncounter_1"), c.n);
    EXPECT_EQ(TextOf("Text_PLL5_0"), c.ia);
    EXPECT_EQ(TextOf("Text_PLL6_0"), c.ric);
    // IA is the whole of register 05, and RIC is the low 12 bits of register 06.
    EXPECT_EQ(Main(5), std::stoi(c.ia));
    EXPECT_EQ(Main(6) & 0xFFF, std::stoi(c.ric));
    // Only the row's prefix is checked, since the hex value depends on RFC in the upper bits as
    // well.
    EXPECT_EQ(panel.List(0).rows[6].substr(0, 14), "[06] PLL VI\t0x");
  }
}

TEST_F(Calculator, ZeroCompareFrequencyKeepsTheColumnLabels) {
  // Empty text, a lone point, zero and non-numeric text all read as a compare frequency of 0,
  // which leaves the last R and N in place.
  for (const char* zero : {"", ".", "0", "abc"}) {
    SCOPED_TRACE(zero);
    Set("compare_freq_0", zero);
    EXPECT_EQ(Label("rcounter_0"), "1");
    EXPECT_EQ(Label("ncounter_0"), "33.84375");
    // Later steps go on with the numbers the labels still show.
    Set("RF_freq_0", "500");
    EXPECT_EQ(Label("ncounter_0"), "33.84375");
    EXPECT_EQ(TextOf("Text_IP_0"), "33");
    EXPECT_EQ(Main(2), 0xD800);
    // Putting RF back to 433.2 lets each pass of the loop start from the start-up plan.
    Set("RF_freq_0", "433.2");
  }
  // The integer column behaves the same: with compare 0, a new crystal still leaves R = 1, N = 36
  // and RIC 0.
  Set("compare_freq_1", "");
  Set("crystal_freq_1", "24");
  EXPECT_EQ(Label("rcounter_1"), "1");
  EXPECT_EQ(Label("ncounter_1"), "36");
  EXPECT_EQ(TextOf("Text_PLL6_0"), "0");
}

TEST_F(Calculator, Register01KeepsItsOtherFields) {
  panel.SetChecked(panel.Find("Check_PLL1_15"), true);
  panel.SetOption(panel.Find("Combo_PLL1_11"), 2);
  // The box at bit 15 gives 0x8000, and option 2 of the box at bit 11 gives 2 << 11 = 0x1000; the
  // calculator's IP fills the low bits beside them.
  EXPECT_EQ(Main(1), 0x8000 | 0x1000 | 33);
  Set("compare_freq_0", "1");
  Set("crystal_freq_0", "12");
  Set("RF_freq_0", "2416");
  // IP 368 is 0x170, so the register reads 0x8000 | 0x1000 | 0x170 = 0x9170, with the other two
  // fields kept.
  EXPECT_EQ(Main(1), 0x8000 | 0x1000 | 368);
  EXPECT_EQ(panel.List(0).rows[1], "[01] PLL I\t0x9170");
}

TEST_F(Calculator, TxDeviationFollowsEdivs) {
  // Integer-N compare 6 gives R = 2 and RIC = 1: only EDIVS makes the display use it.
  Set("compare_freq_1", "6");
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "100");
  panel.SetChecked(panel.Find("Check_PLL4_14"), true);
  // EDIVS alone does not refresh the display.
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "100");
  Set("compare_freq_1", "12");
  // Changing the integer compare frequency away and back reruns the calculator, which then uses R
  // = 2 and halves the deviation from 100 to 50.
  Set("compare_freq_1", "6");
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "50");
}

// The deviation scales with FD and with 2 to the power of FDP: halving FD gives 50, FDP + 2
// quadruples that to 200, and R = 2 from compare 6.4 halves it to 100.
TEST_F(Calculator, TxIRuleRefreshesTheDeviation) {
  panel.SetText(panel.Find("Text_Page0_0"), "32");  // FD 64 -> 32
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "50");
  panel.SetText(panel.Find("Text_Page0_8"), "7");  // FDP 5 -> 7
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "200");
  Set("compare_freq_0", "6.4");  // RFC 1: the crystal is divided by 2
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "100");
}

TEST_F(Calculator, DeviationWithRZeroKeepsTheLabel) {
  // RFC = -1 can only come from a register value put in directly.
  panel.SetCell(Group::Main, 6, -4096);
  // The deviation is recomputed directly here, since the register was set without going through
  // any box.
  ShowTxDeviation(panel);
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "100");
  panel.SetChecked(panel.Find("Check_PLL4_14"), true);
  panel.SetCell(Group::Main, 6, 0xFFF);  // RIC 4095: R 4096
  ShowTxDeviation(panel);
  // With EDIVS on, R = 4096 divides the start-up 100 down to 100 / 4096 = 0.0244140625.
  EXPECT_EQ(Label("lbl_TxDevFreq_0"), "0.0244140625");
}

TEST_F(Calculator, FrequencyBoxesTakeOnlyDigitsAndPoints) {
  // Typing drops every character that is not a digit or a point, so "4a3-3 .2e" is kept as "433.2"
  // and the plan is unchanged, yet the edit still marks the configuration as changed.
  panel.TypeText(panel.Find("RF_freq_0"), "4a3-3 .2e");
  EXPECT_EQ(TextOf("RF_freq_0"), "433.2");
  EXPECT_EQ(Label("ncounter_0"), "33.84375");
  EXPECT_EQ(panel.ConfigDirty, -1);
}

}  // namespace
}  // namespace rfreg
