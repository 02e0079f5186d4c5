// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/decode.h"

#include <gtest/gtest.h>

#include <random>

#include "panel_fixture.h"

namespace rfreg {
namespace {

using Decode = DefaultsPanel;

// Bits of a register that some field of its own covers (PB05 bits 15:12 belong to
// MRCT, which the decode fills from the Page A 15 and Page B 5 values together).
int64_t CoveredBits(const RegisterDesc& r) {
  // Uses a 64-bit mask so that field bits above 15, such as the 24-bit button command, still fit.
  int64_t mask = 0;
  for (const FieldDesc& f : r.fields) {
    for (const BitRun& run : f.runs) {
      if (run.Own()) mask |= RunMask(run);
    }
  }
  // Fields of other registers that reach this one, such as MRCT into PB05, add their runs whose
  // cell is this register's id.
  for (const FieldDesc* f : FieldsReaching(r)) {
    for (const BitRun& run : f->runs) {
      if (run.cell == RegisterId(r)) mask |= RunMask(run);
    }
  }
  return mask;
}

// Selects the file array for the register's group and returns a reference into it, so the tests
// write the file through the table's own placement.
int32_t& FileCell(FileRegisters& file, const RegisterDesc& r) {
  return CellOf(r, file.FileMainReg, file.FilePageAReg, file.FilePageBReg);
}

// Every register's file cell gets a value derived from one sample, the file is decoded once, and
// each register's image cell is then compared with the file bits that its fields can show.
TEST_F(Decode, ValuesRoundTripThroughTheControls) {
  // A fixed seed keeps the 40 random samples the same on every run, so any failure can be
  // reproduced.
  std::mt19937 rng(20210413);
  // Fixed patterns first: zero, all ones, the two alternating-bit patterns, the top and bottom
  // bits alone, and the two half-filled values.
  std::vector<int32_t> samples = {0, 0xFFFF, 0x5555, 0xAAAA, 0x8000, 0x0001, 0x7FFF, 0x00FF};
  for (int i = 0; i < 40; ++i) samples.push_back(static_cast<int32_t>(rng() & 0xFFFF));
  for (int32_t sample : samples) {
    FileRegisters file;
    for (const RegisterDesc& r : RegisterTable()) {
      // The XOR with slot * 0x1111, masked to 16 bits, gives each register its own value from one
      // sample; for example, slot 2 with sample 0 gets 0x2222.
      int32_t v = sample ^ (r.slot * 0x1111 & 0xFFFF);
      // The button command cell is 24 bits wide, so it also gets the sample's low byte in bits
      // 23:16.
      if (r.hook == RegHook::BtnCmd) v |= (sample & 0xFF) << 16;
      FileCell(file, r) = v;
    }
    // These are read before the decode because the checks below expect these bits of Main 7 and
    // Main 1 to keep their earlier values in some cases.
    const int32_t pgbsBefore = Main(7) & 0x0F80;
    const int32_t ipBefore = Main(1) & 0x1FF;
    UpdateReg(panel, file);
    for (const RegisterDesc& r : RegisterTable()) {
      // Fieldless rows have no controls to carry a value, so there is nothing to compare.
      if (r.fields.empty()) continue;
      const int32_t fileValue = FileCell(file, r);
      // Only the bits that some field covers come back through the controls; any other file bit is
      // dropped.
      int64_t expected = fileValue & CoveredBits(r);
      // With the PllI hook, the register keeps its stored bits 8:0, so the expected value takes
      // them from before the decode.
      if (r.hook == RegHook::PllI) expected = (expected & ~0x1FF) | ipBefore;
      // File bit 11 set means PGBS (bits 11:7) is 16 or more, which is beyond the combo's 16
      // positions, so the control and these register bits stay as they were.
      if (r.group == Group::Main && r.number == 7 && (fileValue & 0x0800)) {
        expected = (expected & ~0x0F80) | pgbsBefore;  // PGBS 16..31 cannot be shown
      }
      EXPECT_EQ(RegisterCell(panel.image, r), expected)
          << RegisterId(r) << " from " << std::hex << fileValue;
    }
    // The IP text still shows the file's bits 8:0 in decimal, even though the register itself kept
    // its old integer part.
    EXPECT_EQ(panel.Get("Text_IP_0").text, DecimalText(file.FileMainReg[1] & 0x1FF));
  }
}

TEST_F(Decode, EdgeCases) {
  FileRegisters file;
  file.FileMainReg[0] = 0x0020;
  // ETH takes bit 15 as its bit 2 and bits 8:7 as its bits 1:0, so 0x8080 gives 4 + 1 = 5.
  file.FileMainReg[0x0A] = 0x8080;
  // Bit 15 is PML's bit 2, giving PML 4, and bit 2 is IDL's bit 0, giving IDL 1.
  file.FilePageAReg[14] = 0x8004;
  file.FilePageAReg[15] = 0x07E0;
  // MRCT gets 63 from WCAL bits 10:5 and 15 from SYN bits 15:12, so it is 15 << 6 | 63 = 1023.
  file.FilePageBReg[5] = 0xF000;
  // An FEP of 9 shows Byte count = 9 + 1 on the label.
  file.FilePageAReg[13] = 0x0009;
  UpdateReg(panel, file);
  EXPECT_EQ(panel.Get("Text_CSC").text, "0");
  EXPECT_EQ(panel.Get("Text_GRC").text, "4");
  EXPECT_EQ(panel.Get("Combo_SystemClock_8").option, 0);
  EXPECT_EQ(panel.Get("Text_SDR").text, "0");
  EXPECT_EQ(panel.List(0).rows[0], "[00] System clock\t0x0020");
  EXPECT_EQ(panel.Get("Combo_RX1_7").option, 5);
  EXPECT_EQ(panel.Get("Combo_Code_0").option, 4);
  EXPECT_EQ(panel.Get("Combo_Code_2").option, 1);
  EXPECT_EQ(panel.Get("Text_Page15_5").text, "1023");
  EXPECT_EQ(PageA(15) & 0x07E0, 0x07E0);
  EXPECT_EQ(PageB(5) & 0xF000, 0xF000);
  EXPECT_EQ(panel.Label("lbl_FIFO_0"), "Byte count=10");
}

TEST_F(Decode, PgbsAboveFifteenKeepsTheControlAndDecodesTheRest) {
  Option("Combo_Crystal_7", 3);
  FileRegisters file;
  // PGBS is 20 here, which is above 15. PGAS in bits 15:12 is 5, and the low bits are 0x41.
  file.FileMainReg[7] = (20 << 7) | (5 << 12) | 0x41;
  file.FileMainReg[0x0F] = 0x1234;
  file.FilePageBReg[20] = 0x000F;
  UpdateReg(panel, file);
  EXPECT_EQ(panel.Get("Combo_Crystal_7").option, 3);
  EXPECT_EQ(panel.Get("Combo_Crystal_12").option, 5);
  // The register's PGBS bits take the value 3 that the combo kept, and all other bits come from
  // the file.
  EXPECT_EQ(Main(7), (3 << 7) | (5 << 12) | 0x41);
  EXPECT_EQ(Main(0x0F), 0x1234);
  // Page B 20 still decodes, even though PGBS could not be shown.
  EXPECT_EQ(PageB(20), 0x000F);
}

TEST_F(Decode, TopFieldsTakeTheBitsAboveFifteen) {
  FileRegisters file;
  file.FileMainReg[0] = 0x20000 | 0x0020;  // SDR = 256: above its maximum, clamped by the guard
  // 70000 is wider than 16 bits. FP, the top field, takes it whole, and the guard then clamps it
  // to 65535.
  file.FileMainReg[2] = 70000;
  UpdateReg(panel, file);
  EXPECT_EQ(panel.Get("Text_SDR").text, "127");
  EXPECT_EQ(panel.Get("Text_FP_0").text, "65535");
  EXPECT_EQ(Main(2), 0xFFFF);
}

// The order in which the decode sets a register's controls is the established one:
// ascending control index, except RF CMD (its combo first) and DSSS2 (bits 14, 15 first).
TEST_F(Decode, FieldsAreSetInTheEstablishedOrder) {
  // Keeps only the PB13 and PB15 controls, so the order of other registers' controls does not
  // affect the check.
  struct Recorder : PanelObserver {
    const Panel* panel;
    std::vector<std::string> names;
    void ControlChanged(int id) override {
      const std::string& name = panel->At(id).name;
      if (name.find("PagePB13") != std::string::npos ||
          name.find("PagePB15") != std::string::npos) {
        names.push_back(name);
      }
    }
  } recorder;
  recorder.panel = &panel;
  FileRegisters file;
  file.FilePageBReg[13] = 0x0305;
  // All ones, so every control of PB15 receives a value.
  file.FilePageBReg[15] = 0xFFFF;
  panel.AddObserver(&recorder);
  UpdateReg(panel, file);
  panel.RemoveObserver(&recorder);
  EXPECT_EQ(recorder.names,
            (std::vector<std::string>{"Combo_PagePB13_8", "Text_PagePB13_0", "Check_PagePB15_14",
                                      "Check_PagePB15_15", "Check_PagePB15_0", "Check_PagePB15_1",
                                      "Check_PagePB15_2", "Check_PagePB15_3", "Check_PagePB15_4",
                                      "Check_PagePB15_5", "Combo_PagePB15_6", "Text_PagePB15_8"}));
}

TEST_F(Decode, BtnCmdDecodesTwentyFourBits) {
  FileRegisters file;
  // Three bytes: 1 in bits 23:16, 2 in bits 15:8 and 3 in bits 7:0.
  file.FilePageBReg[14] = 0x10203;
  UpdateReg(panel, file);
  EXPECT_EQ(panel.Get("Text_PagePB14_16").text, "1");
  EXPECT_EQ(panel.Get("Text_PagePB14_8").text, "2");
  EXPECT_EQ(panel.Get("Text_PagePB14_0").text, "3");
  // The register keeps all 24 bits after the decode.
  EXPECT_EQ(PageB(14), 0x10203);
}

}  // namespace
}  // namespace rfreg
