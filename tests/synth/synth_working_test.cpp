// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_working.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "synth/synth_working_display.h"

namespace rfreg {
namespace {

// Each test owns its Document, so both columns start from the start-up plan: fractional 12.8 /
// 12.8 / 433.2 and integer 12 / 12 / 432.
class SynthWorkingTest : public ::testing::Test {
 protected:
  void Set(const std::string& name, const std::string& text) {
    panel.SetText(panel.Find(name), text);
  }
  // The three frequency boxes of a column, typed in the order a user fills them.
  void Type(SynthColumn column, const char* crystal, const char* compare, const char* rf) {
    // The column's enum value is its index, which picks the _0 or _1 boxes.
    const std::string i = std::to_string(static_cast<int>(column));
    Set("crystal_freq_" + i, crystal);
    Set("compare_freq_" + i, compare);
    Set("RF_freq_" + i, rf);
  }

  Document document;
  Panel& panel = document.panel();
};

// One expected working of a column: the synthesised RF, its error against the request, the ppm
// text, the step size, the R and N used, and the warnings, in order.
struct WorkingCase {
  SynthColumn column;
  const char* crystal;
  const char* compare;
  const char* rf;
  // Frequencies are whole micro-hertz, so results are compared exactly.
  int64_t synthMicroHz;
  int64_t errorMicroHz;
  const char* ppm;  // as shown; "" when there is none
  int64_t stepMicroHz;
  int r;
  double n;
  std::vector<std::string> warnings;
};

TEST_F(SynthWorkingTest, WorksOutWhatTheRegistersMake) {
  const auto F = SynthColumn::Fractional;
  const auto I = SynthColumn::Integer;
  // The fractional RF is crystal / R * (IP + FP / 65536), and its step is crystal / R / 65536:
  // 12.8 MHz / 65536 = 195.3125 Hz. The integer RF is compare * IA, and its step is the compare
  // frequency itself. For 433.92, N = 33.9 and FP = 58982.4 truncates to 58982, so the registers
  // fall 0.4 / 65536 * 12.8 MHz = 78.125 Hz short, that is -0.18 ppm. An RF of 0 gives no ppm at
  // all.
  const WorkingCase cases[] = {
      {F, "12.8", "12.8", "433.2", 433200000000000, 0, "0", 195312500, 1, 33.84375, {}},
      // FP = 58982.4 is truncated: the registers fall 78.125 Hz short.
      {F,
       "12.8",
       "12.8",
       "433.92",
       433919921875000,
       -78125000,
       "-0.18",
       195312500,
       1,
       33.899993896484375,
       {}},
      // IP[8:0] keeps 2416 AND 0x1FF = 368 of the integer part: 12 / 12 * 368.
      {F,
       "12",
       "1",
       "2416",
       368000000000000,
       -2048000000000000,
       "-847682.119",
       15258789,
       12,
       368,
       {"N = 2416 does not fit IP[8:0] (integer part up to 511): IP = 368 is used."}},
      // R = 2.4 is truncated to 2: N was worked out for 5 MHz but the chip compares at 6 MHz.
      {F,
       "12",
       "5",
       "433.2",
       519839996337891,
       86639996337891,
       "199999.992",
       91552734,
       2,
       86.63999938964844,
       {"Crystal / compare = 2.4 is not whole: with R = 2 the compare frequency is 6 MHz, not 5 "
        "MHz."}},
      {F,
       "12",
       "0.6",
       "433.2",
       157500000000000,
       -275700000000000,
       "-636426.593",
       11444092,
       16,
       210,
       {"R = 20 does not fit RFC[3:0] (R up to 16): with R = 16 the compare frequency is 0.75 "
        "MHz, not 0.6 MHz.",
        "N = 722 does not fit IP[8:0] (integer part up to 511): IP = 210 is used."}},
      {F,
       "12",
       "24",
       "432",
       216000000000000,
       -216000000000000,
       "-500000",
       183105469,
       1,
       18,
       {"Crystal / compare = 0.5 is below 1: with R = 1 the compare frequency is 12 MHz, not 24 "
        "MHz."}},
      {I, "12", "12", "432", 432000000000000, 0, "0", 12000000000000, 1, 36, {}},
      // R = 3.5 rounds to 4 (halves to even), and 86.4 has no whole IA.
      {I,
       "17.5",
       "5",
       "432",
       376250000000000,
       -55750000000000,
       "-129050.926",
       4375000000000,
       4,
       86,
       {"Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is 4.375 MHz, "
        "not 5 MHz.",
        "N = 86.4 is not whole: IA = 86 is used."}},
      {I,
       "17.5",
       "5",
       "435",
       380625000000000,
       -54375000000000,
       "-125000",
       4375000000000,
       4,
       87,
       {"Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is 4.375 MHz, "
        "not 5 MHz."}},
      // Both fields clamped by their boxes.
      {I,
       "12",
       "0.001",
       "432",
       95997070312500,
       -336002929687500,
       "-777784.559",
       2929687500,
       4096,
       32767,
       {"R = 12000 does not fit RIC[11:0] (R up to 4096): with R = 4096 the compare frequency is "
        "0.00293 MHz, not 0.001 MHz.",
        "N = 432000 does not fit IA[14:0] (up to 32767): IA = 32767 is used."}},
      {I, "12", "12", "0", 0, 0, "", 12000000000000, 1, 0, {}},
  };
  // Each case types over the column that the case before it left behind; every case sets all three
  // boxes, so none depends on the last.
  for (const WorkingCase& c : cases) {
    SCOPED_TRACE(std::string(SynthColumnName(c.column)) + " " + c.crystal + " / " + c.compare +
                 " / " + c.rf);
    Type(c.column, c.crystal, c.compare, c.rf);
    const SynthColumnWorking w = WorkOutSynthColumn(panel, c.column);
    EXPECT_TRUE(w.workedOut);
    double requested = 0;
    // The request is parsed from the same text with from_chars, so it can be compared for equality
    // with the double the working holds.
    std::from_chars(c.rf, c.rf + std::strlen(c.rf), requested);
    EXPECT_EQ(w.rfRequestedMhz, requested);  // 433.92 exactly as the nearest double
    EXPECT_EQ(w.rfSynthMicroHz, c.synthMicroHz);
    EXPECT_EQ(w.errorMicroHz, c.errorMicroHz);
    // errorPpm is optional: when it is absent the text is "", as for an RF of 0.
    EXPECT_EQ(w.errorPpm ? SynthPpmText(*w.errorPpm) : "", c.ppm);
    EXPECT_EQ(w.stepMicroHz, c.stepMicroHz);
    EXPECT_EQ(w.r, c.r);
    EXPECT_EQ(w.n, c.n);
    EXPECT_EQ(w.warnings, c.warnings);
  }
}

// Typing only the fractional column leaves the integer column on its start-up 432 MHz, with no
// warnings.
TEST_F(SynthWorkingTest, ColumnsAreWorkedOutApart) {
  Type(SynthColumn::Fractional, "12", "1", "2416");
  const SynthWorking w = WorkOutSynth(panel);
  EXPECT_EQ(w.fractional.rfSynthMicroHz, 368000000000000);
  EXPECT_EQ(w.fractional.rfRequestedMhz, 2416);
  EXPECT_EQ(w.integer.rfSynthMicroHz, 432000000000000);
  EXPECT_EQ(w.integer.rfRequestedMhz, 432);
  EXPECT_TRUE(w.integer.warnings.empty());
}

TEST_F(SynthWorkingTest, FieldsEditedByHandAreWhatCounts) {
  // RFC 2 means R = 3, so the start-up plan makes 433.2 / 3 = 144.4 MHz, with a step of 12.8 MHz /
  // 3 / 65536 = 65.1041667 Hz, rounded to 65104167 micro-hertz.
  Set("Text_PLL6_12", "2");  // RFC 2: R = 3 instead of the calculator's 1
  const SynthColumnWorking w = WorkOutSynthColumn(panel, SynthColumn::Fractional);
  EXPECT_EQ(w.rfSynthMicroHz, 144400000000000);
  EXPECT_EQ(w.stepMicroHz, 65104167);
  EXPECT_EQ(w.warnings,
            std::vector<std::string>{
                "The registers hold R = 3, not 1: with it the compare frequency is 4.266667 "
                "MHz, not 12.8 MHz."});
}

TEST_F(SynthWorkingTest, ZeroCompareKeepsTheLastSettings) {
  // With compare 0 the calculator keeps R = 1 and N = 33.84375, so a new request of 433.92 is
  // still synthesised at 433.2, an error of -0.72 MHz.
  Set("compare_freq_0", "");
  Set("RF_freq_0", "433.92");
  const SynthColumnWorking w = WorkOutSynthColumn(panel, SynthColumn::Fractional);
  EXPECT_EQ(w.rfSynthMicroHz, 433200000000000);
  EXPECT_EQ(w.errorMicroHz, -720000000000);
  EXPECT_EQ(w.warnings,
            std::vector<std::string>{"Compare frequency is 0: R and N keep their last values."});
}

TEST_F(SynthWorkingTest, FrequenciesOutOfRangeAreNotWorkedOut) {
  // The limit is 0 to 1000000 MHz and is checked on the boxes; exactly 1000000 is still worked
  // out.
  const char* kOutOfRange = "Frequencies below 0 or above 1000000 MHz are not worked out.";
  struct Case {
    const char* box;
    const char* text;
    bool workedOut;
  };
  const Case cases[] = {
      {"crystal_freq_1", "1000001", false},
      {"RF_freq_1", "1e7", false},
      {"compare_freq_1", "-5", false},
      {"RF_freq_1", "1000000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    // The column is retyped before each case, so only the one box under test is out of range.
    Type(SynthColumn::Integer, "12", "12", "432");
    Set(c.box, c.text);
    const SynthColumnWorking w = WorkOutSynthColumn(panel, SynthColumn::Integer);
    EXPECT_EQ(w.workedOut, c.workedOut);
    if (!c.workedOut) {
      EXPECT_EQ(w.warnings, std::vector<std::string>{kOutOfRange});
    }
  }
  // A crystal at the limit times IA = 36 makes more than the limit.
  Type(SynthColumn::Integer, "1000000", "12", "432");
  // Here no box is out of range: 1000000 MHz times 36 exceeds the limit, and that product is
  // refused as well.
  const SynthColumnWorking w = WorkOutSynthColumn(panel, SynthColumn::Integer);
  EXPECT_FALSE(w.workedOut);
  EXPECT_EQ(w.warnings, std::vector<std::string>{kOutOfRange});
}

// Crystal times N in 1/65536 steps passes 64 bits long before the result does: the
// result stays exact to the micro-hertz up to the limit, and beyond it is refused.
TEST_F(SynthWorkingTest, ProductsBeyondSixtyFourBitsStayExact) {
  // Where rfc or fp is set, it is typed into the register box after the calculator has run, as a
  // by-hand edit.
  struct Case {
    const char* crystal;
    const char* compare;
    const char* rf;
    const char* rfc;  // typed into RFC after the calculator ran; "" keeps its value
    const char* fp;   // the same for FP
    bool workedOut;
    int64_t synthMicroHz;
    int64_t stepMicroHz;
  };
  // In the first case, R = 16 and N = 16 make exactly 1e18 micro-hertz, with a step of 1e18 / 16 /
  // 65536 = 953674316406.25, truncated. Adding one FP step pushes the result past the limit, and
  // it is refused.
  const Case cases[] = {
      // R = 16, N = 16: exactly the limit.
      {"1000000", "62500", "1000000", "", "", true, 1'000'000'000'000'000'000, 953674316406},
      // One step of FP more: 1e18 + 953674316406.25 micro-hertz, above the limit.
      {"1000000", "62500", "1000000", "", "1", false, 0, 0},
      // The crystal as read, 999999999998999936 micro-hertz, times 1048574 / 1048576,
      // rounded: the product needs 80 bits.
      {"999999.999999", "62500", "999999", "15", "", true, 999998092650367125, 953674316405},
      // IP = 511 with R = 16: the quotient itself needs more than 64 bits.
      {"1000000", "1956.9", "1000000", "15", "65535", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.crystal) + " / " + c.compare + " / " + c.rf + " RFC " + c.rfc +
                 " FP " + c.fp);
    Type(SynthColumn::Fractional, c.crystal, c.compare, c.rf);
    // The empty string means the box keeps what the calculator wrote.
    if (*c.rfc) Set("Text_PLL6_12", c.rfc);
    if (*c.fp) Set("Text_FP_0", c.fp);
    const SynthColumnWorking w = WorkOutSynthColumn(panel, SynthColumn::Fractional);
    EXPECT_EQ(w.workedOut, c.workedOut);
    if (c.workedOut) {
      EXPECT_EQ(w.rfSynthMicroHz, c.synthMicroHz);
      EXPECT_EQ(w.stepMicroHz, c.stepMicroHz);
    } else {
      EXPECT_EQ(w.warnings, std::vector<std::string>{
                                "Frequencies below 0 or above 1000000 MHz are not worked out."});
    }
  }
}

TEST(SynthWorkingText, NumbersInCRules) {
  struct Case {
    int64_t microHz;
    const char* mhz;
    const char* hz;
  };
  // MHz text always has six decimals and rounds halves away from zero: 499999 micro-hertz is
  // 0.000000, and 500000 and -500000 become 0.000001 and -0.000001. Hz text keeps up to six
  // decimals with no trailing zeros.
  const Case cases[] = {
      {433919921875000, "433.919922", "433919921.875"},
      {433200000000000, "433.200000", "433200000"},
      {-78125000, "-0.000078", "-78.125"},
      {15258789, "0.000015", "15.258789"},
      {499999, "0.000000", "0.499999"},
      {500000, "0.000001", "0.5"},
      {-500000, "-0.000001", "-0.5"},
      {0, "0.000000", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SynthMhzText(c.microHz), c.mhz) << c.microHz;
    EXPECT_EQ(SynthHzText(c.microHz), c.hz) << c.microHz;
  }
  // Ppm text keeps up to three decimals with no trailing zeros, and a value that rounds to zero
  // prints as "0", not "-0".
  EXPECT_EQ(SynthPpmText(-0.1800447087020649), "-0.18");
  EXPECT_EQ(SynthPpmText(-0.0001), "0");
  EXPECT_EQ(SynthPpmText(1234.5678), "1234.568");
  EXPECT_EQ(SynthPpmText(2.0), "2");
}

TEST_F(SynthWorkingTest, DisplayFollowsTheBoxesAndTheRegisters) {
  // Building the display fills every column's labels at once from the current boxes; the step
  // label is in Hz, so 195.3125 and 12000000.
  SynthWorkingDisplay display(panel);
  EXPECT_EQ(panel.Label("lbl_SynthFreq_0"), "433.200000");
  EXPECT_EQ(panel.Label("lbl_SynthError_0"), "0");
  EXPECT_EQ(panel.Label("lbl_SynthPpm_0"), "0");
  EXPECT_EQ(panel.Label("lbl_SynthStep_0"), "195.3125");
  EXPECT_EQ(panel.Label("lbl_SynthWarning_0"), "");
  EXPECT_EQ(panel.Label("lbl_SynthFreq_1"), "432.000000");
  EXPECT_EQ(panel.Label("lbl_SynthStep_1"), "12000000");

  // Typing into a frequency box refreshes the fractional labels right away.
  panel.TypeText(panel.Find("RF_freq_0"), "433.92");
  EXPECT_EQ(panel.Label("lbl_SynthFreq_0"), "433.919922");
  EXPECT_EQ(panel.Label("lbl_SynthError_0"), "-78.125");
  EXPECT_EQ(panel.Label("lbl_SynthPpm_0"), "-0.18");

  Type(SynthColumn::Integer, "17.5", "5", "432");
  EXPECT_EQ(panel.Label("lbl_SynthFreq_1"), "376.250000");
  // The warning label puts "Integer-N: " in front and joins the column's warnings with a space.
  EXPECT_EQ(panel.Label("lbl_SynthWarning_1"),
            "Integer-N: Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is "
            "4.375 MHz, not 5 MHz. N = 86.4 is not whole: IA = 86 is used.");

  // A field edited in its register frame changes what the registers make.
  Set("Text_PLL5_0", "87");
  // The typed IA = 87 gives 4.375 * 87 = 380.625 MHz, and the N warning names the IA the registers
  // now hold.
  EXPECT_EQ(panel.Label("lbl_SynthFreq_1"), "380.625000");
  EXPECT_EQ(panel.Label("lbl_SynthWarning_1"),
            "Integer-N: Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is "
            "4.375 MHz, not 5 MHz. N = 86.4 is not whole: IA = 87 is used.");

  Set("crystal_freq_1", "2000000");
  // An out-of-range column blanks its frequency and ppm labels, and only the range warning is
  // shown.
  EXPECT_EQ(panel.Label("lbl_SynthFreq_1"), "");
  EXPECT_EQ(panel.Label("lbl_SynthPpm_1"), "");
  EXPECT_EQ(panel.Label("lbl_SynthWarning_1"),
            "Integer-N: Frequencies below 0 or above 1000000 MHz are not worked out.");
}

}  // namespace
}  // namespace rfreg
