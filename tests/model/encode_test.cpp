// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace rfreg {
namespace {

using Encode = DefaultsPanel;

TEST_F(Encode, DefaultsGiveTheStartUpValues) {
  const struct {
    int main;
    int32_t value;
  } mains[] = {{0x00, 0x0020}, {0x03, 0}, {0x04, 0x0620}, {0x07, 0}, {0x0A, 0x1890},
               {0x0B, 0x500B}, {0x0C, 0}, {0x0D, 0x0002}, {0x0E, 0}, {0x0F, 0}};
  // The register number is streamed so that a failure names the register.
  for (const auto& m : mains) EXPECT_EQ(Main(m.main), m.value) << m.main;
  EXPECT_EQ(PageA(0), 0x1540);
  EXPECT_EQ(PageA(13), 0x403F);
  // The whitening seed sits at bit 7, above PA0E's low bits 0x0005.
  EXPECT_EQ(PageA(14), (kStartupWhiteningSeed << 7) | 0x0005);
  for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}) EXPECT_EQ(PageA(p), 0) << p;
  EXPECT_EQ(PageB(0), 0x0037);
  EXPECT_EQ(PageB(3), 0x1800);
  for (int p = 0; p <= 20; ++p) {
    if (p == 0 || p == 3) continue;
    EXPECT_EQ(PageB(p), 0) << p;
  }
  // The FEP default of 63 shows as 63 + 1 bytes.
  EXPECT_EQ(panel.Label("lbl_FIFO_0"), "Byte count=64");
  EXPECT_EQ(panel.ConfigDirty, -1);
}

TEST_F(Encode, WhiteningSeedHasThreeBitsSet) {
  int set = 0;
  // The seed checks are Check_Code_7 to Check_Code_13, one per seed bit.
  for (int k = 7; k <= 13; ++k) set += panel.Get("Check_Code_" + std::to_string(k)).checked;
  EXPECT_EQ(set, 3);
}

TEST_F(Encode, ListRowsShowCaptionTabAndValue) {
  EXPECT_EQ(panel.List(0).rows[0], "[00] System clock\t0x0020");
  EXPECT_EQ(panel.List(0).rows[0x0B], "[0B] Rx II\t0x500B");
  EXPECT_EQ(panel.List(1).rows[13], "[PA0D] FIFO\t0x403F");
  // The BTN_CMD row separates caption and value with blanks instead of a tab, and shows six hex
  // digits for its 24 bits.
  EXPECT_EQ(panel.List(2).rows[14], "[PB0E] BTN_CMD      0x000000");
  // Fieldless rows 8, 9 and 16 show their caption only, without a tab or value.
  for (int row : {8, 9, 16})
    EXPECT_EQ(panel.List(0).rows[static_cast<size_t>(row)].find('\t'), std::string::npos);
  EXPECT_EQ(panel.List(2).rows[9], "[PB09] CCM2");
  EXPECT_EQ(panel.List(2).rows[10], "[PB0A] CCM3");
  EXPECT_EQ(panel.List(2).rows[12], "[PB0C] CCM5");
  // Rows that cannot be written show "----" in the write column; rows that can be read show
  // "Read".
  EXPECT_EQ(panel.List(0).write[8], "----");
  EXPECT_EQ(panel.List(0).read[3], "Read");
  EXPECT_EQ(panel.List(1).read[1], "Read");
  EXPECT_EQ(panel.List(2).read[12], "----");
}

// Each case types into a guarded box. Values that are too large or not numbers become the maximum,
// "-5" becomes 0, and "2.7" is cut to 2.
TEST_F(Encode, GuardReplacesTooLargeOrNonNumericTextsByTheMaximum) {
  const struct {
    const char* box;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"Text_ADC_0", "300", "255"},   {"Text_ADC_0", "abc", "255"},
      {"Text_ADC_0", "12abc", "255"}, {"Text_PagePB15_8", "64", "63"},
      {"Text_SDR", "128", "127"},     {"Text_Page15_5", "5000", "1023"},
      {"Text_ADC_0", "-5", "0"},      {"Text_ADC_0", "2.7", "2"},
      {"Text_ADC_0", "17", "17"},
  };
  for (const auto& c : cases) {
    Text(c.box, c.typed);
    EXPECT_EQ(TextOf(c.box), c.shown) << c.box << " " << c.typed;
  }
}

TEST_F(Encode, ATextThatPassesTheGuardEntersWithTheValueChecked) {
  // Unusual numeric forms the guard lets through. The register must still end within the field's
  // range 0 to 0xFF.
  for (const char* text : {"\t-0025555e-0025500", "2e2", "1e-3", "-0"}) {
    Text("Text_ADC_0", text);
    EXPECT_GE(Main(0x0C), 0) << text;
    EXPECT_LE(Main(0x0C), 0xFF) << text;
  }
  // The last text, "-0", leaves the register at 0.
  EXPECT_EQ(Main(0x0C), 0);
  Text("Text_ADC_0", "2e2");
  // The exponent form is read as a number: 2e2 gives 200.
  EXPECT_EQ(Main(0x0C), 200);
}

TEST_F(Encode, TypingThreeHundredIntoRthShows255) {
  // TypeText goes through the typing path, unlike Text, and must end with the same clamped text,
  // register bits and list row.
  panel.TypeText(Id("Text_ADC_0"), "300");
  EXPECT_EQ(TextOf("Text_ADC_0"), "255");
  EXPECT_EQ(Main(0x0C) & 0xFF, 0xFF);
  EXPECT_EQ(panel.List(0).rows[0x0C], "[0C] ADC\t0x00FF");
}

TEST_F(Encode, TcntNeverSpillsIntoTcntSel) {
  // 64 is clamped to 63 by the guard, so only bits 13:8 are set: 63 << 8 = 0x3F00.
  Text("Text_PagePB15_8", "64");
  EXPECT_EQ(PageB(15), 0x3F00);
}

TEST_F(Encode, EmptyGuardedTextStopsAllEventsButCountsZeroInChangeOnly) {
  Text("Text_ADC_0", "7");
  Text("Text_ADC_0", "");
  EXPECT_EQ(Main(0x0C), 7);  // the empty text stopped the rule
  Check("Check_ADC_9", true);
  EXPECT_EQ(Main(0x0C), 7);  // guard in all events: still stopped

  // PA09's guard is ChangeOnly: its empty text stops the text's own change, but not a click
  // elsewhere in the register.
  Text("Text_Page9_10", "3");
  Text("Text_Page9_10", "");
  EXPECT_EQ(PageA(9), 3 << 10);
  Check("Check_Page9_1", true);
  // The click encodes the register with the empty XCL taken as 0, so only the clicked bit 1 is
  // left.
  EXPECT_EQ(PageA(9), 0x0002);  // Change-only guard: the click computes with XCL = 0
}

TEST_F(Encode, PllIKeepsItsStoredIntegerPart) {
  // SetCell writes the raw register without setting any control.
  panel.SetCell(Group::Main, 1, 0x0021);
  Text("Text_IP_0", "99");
  EXPECT_EQ(Main(1), 0x0021);  // Text_IP has no event
  Check("Check_PLL1_15", true);
  // The click encodes the register with the PllI hook, which keeps the stored 0x021 in bits 8:0
  // and adds bit 15.
  EXPECT_EQ(Main(1), 0x8021);
}

TEST_F(Encode, MrctSplitsOverWcalAndSynWithSynRowFirst) {
  RowRecorder rows;
  panel.AddObserver(&rows);
  Text("Text_Page15_5", "1023");
  panel.RemoveObserver(&rows);
  // 1023 splits into 63 in WCAL bits 10:5 (0x07E0) and 15 in SYN bits 15:12 (0xF000).
  EXPECT_EQ(PageA(15), 0x07E0);
  EXPECT_EQ(PageB(5), 0xF000);
  ASSERT_EQ(rows.slots.size(), 2u);
  // Slot 45 is PB05 (40 + 5) and slot 35 is PA0F (20 + 15), so the SYN row is notified before the
  // WCAL row.
  EXPECT_EQ(rows.slots[0], 45);
  EXPECT_EQ(rows.slots[1], 35);

  // 64 is 1 << 6: MRCT's low six bits are zero, so WCAL clears, and MRCT bit 6 lands in SYN bit
  // 12.
  Text("Text_Page15_5", "64");
  EXPECT_EQ(PageA(15), 0);
  EXPECT_EQ(PageB(5), 0x1000);
}

TEST_F(Encode, SplitFieldsPlaceTheirParts) {
  // Steps PML through all eight positions before the checks.
  for (int p = 0; p < 8; ++p) Option("Combo_Code_0", p);
  Option("Combo_Code_0", 4);
  // PML 4 is binary 100: its bit 2 goes to bit 15 and bits 1:0 stay clear. PML 7 sets all three
  // bits.
  EXPECT_EQ(PageA(14) & 0x8003, 0x8000);
  Option("Combo_Code_0", 7);
  EXPECT_EQ(PageA(14) & 0x8003, 0x8003);
  Option("Combo_Code_2", 3);
  // IDL 3 sets bit 14 (its bit 1) and bit 2 (its bit 0), and IDL 2 sets bit 14 alone.
  EXPECT_EQ(PageA(14) & 0x4004, 0x4004);
  Option("Combo_Code_2", 2);
  EXPECT_EQ(PageA(14) & 0x4004, 0x4000);

  // Sets every combo and check of register 0A to zero, so that only ETH's bits remain in the
  // register.
  for (int id : panel.FieldControls(panel.Get("Combo_RX1_7").reg)) {
    const Control& c = panel.At(id);
    if (c.kind == FieldKind::Combo) panel.SetOption(id, 0);
    if (c.kind == FieldKind::Check) panel.SetChecked(id, false);
  }
  Option("Combo_RX1_7", 5);
  EXPECT_EQ(Main(0x0A), 0x8080);
}

TEST_F(Encode, RnumStaysInItsBits) {
  Option("Combo_PageB3_11", 15);
  // The combo at bit 11 holding 15 gives 15 << 11 = 0x7800.
  EXPECT_EQ(PageB(3), 0x7800);
  Option("Combo_PageB3_1", 15);
  // The combo at bit 1 holding 15 adds 15 << 1 = 0x1E.
  EXPECT_EQ(PageB(3), 0x781E);
}

TEST_F(Encode, PsaReachesTheRegisterOnlyWithTheNextFifoRun) {
  const int32_t before = PageA(13);
  // Text_PSA has no event, so typing alone leaves PA0D unchanged.
  Text("Text_PSA_8", "5");
  EXPECT_EQ(PageA(13), before);
  Option("Combo_FIFO_14", 2);
  // The FIFO combo's event encodes the whole register: 2 << 14, PSA 5 << 8 and FEP 63 give 0x853F.
  EXPECT_EQ(PageA(13), 0x853F);
}

TEST_F(Encode, ByteCountLabelFollowsFepEvenWhenPsaIsEmpty) {
  // The empty PSA text makes the guard stop the register encoding, but the label is still computed
  // from FEP.
  panel.SetText(Id("Text_PSA_8"), "");
  const int32_t before = PageA(13);
  Text("Text_FEP_0", "15");
  EXPECT_EQ(panel.Label("lbl_FIFO_0"), "Byte count=16");
  EXPECT_EQ(PageA(13), before);
}

TEST_F(Encode, BtnCmdIsTwentyFourBitsWithSixDigitText) {
  Text("Text_PagePB14_16", "1");
  EXPECT_EQ(PageB(14), 0x10000);
  // Slot 54 is PB0E; its list value has six hex digits, with a leading zero kept.
  EXPECT_EQ(panel.RegListValue[54], "010000");
  Text("Text_PagePB14_8", "2");
  Text("Text_PagePB14_0", "3");
  EXPECT_EQ(PageB(14), 0x10203);
  EXPECT_EQ(panel.List(2).rows[14], "[PB0E] BTN_CMD      0x010203");
}

TEST_F(Encode, EveryFieldAtItsMaximumFillsTheRegister) {
  const auto& table = RegisterTable();
  for (size_t reg = 0; reg < table.size(); ++reg) {
    for (int id : panel.FieldControls(static_cast<int>(reg))) {
      const Control& c = panel.At(id);
      const FieldDesc& f = table[reg].fields[static_cast<size_t>(c.field)];
      switch (f.kind) {
        case FieldKind::Check:
          panel.SetChecked(id, true);
          break;
        case FieldKind::Combo:
          panel.SetOption(id, FieldMax(f));
          break;
        case FieldKind::Text:
          panel.SetText(id, DecimalText(FieldMax(f)));
          break;
      }
    }
  }
  // PllI keeps the stored bits 8:0, so they are cleared and the register is encoded again to make
  // Main 1 deterministic.
  panel.SetCell(Group::Main, 1, panel.image.MainReg[1] & ~0x1FF);
  panel.EncodeRegister(panel.Get("Check_PLL1_15").reg);
  // These registers are not all ones: 01 without its integer bits, 07 with PGBS at 15 (bit 11
  // clear), registers that leave unused bits, and the 24-bit PB0E.
  const std::map<std::string, int32_t> exceptions = {
      {"01", 0xFE00},   {"07", 0xF7FF},   {"PB0D", 0x03FF}, {"PB0E", 0xFFFFFF},
      {"PB11", 0xC1FF}, {"PB12", 0x0FFF}, {"PB13", 0x07FF}, {"PB14", 0x000F},
  };
  for (const RegisterDesc& r : table) {
    if (r.fields.empty()) continue;
    const auto it = exceptions.find(RegisterId(r));
    const int32_t expected = it == exceptions.end() ? 0xFFFF : it->second;
    EXPECT_EQ(RegisterCell(panel.image, r), expected) << RegisterId(r);
  }
}

TEST_F(Encode, ComboRefusesPositionsOutsideItsOptions) {
  // Crystal_7 has 16 positions, 0 to 15, so positions 16 and -1 are refused and the option stays
  // at 0.
  Option("Combo_Crystal_7", 16);
  EXPECT_EQ(panel.Get("Combo_Crystal_7").option, 0);
  Option("Combo_Crystal_7", -1);
  EXPECT_EQ(panel.Get("Combo_Crystal_7").option, 0);
}

TEST_F(Encode, TypingGoesThroughFilterAndLengthLimit) {
  // The ID code box keeps only hex digits, in upper case.
  panel.TypeText(Id("Text_IDcode_3"), "a-g1c");
  EXPECT_EQ(TextOf("Text_IDcode_3"), "A1");
  // The backspace removes the "f" before it, leaving "5E".
  panel.TypeText(Id("Text_PagePB9_0"), "f\b5e");
  EXPECT_EQ(TextOf("Text_PagePB9_0"), "5E");  // backspace works in the byte boxes too
  // The frequency box drops the "x" and keeps digits and the point.
  panel.TypeText(Id("RF_freq_0"), "4x33.2");
  EXPECT_EQ(TextOf("RF_freq_0"), "433.2");
}

}  // namespace
}  // namespace rfreg
