// SPDX-License-Identifier: GPL-3.0-or-later
#include "expected_frames.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class LoadAllTest : public OpsTest {};

TEST_F(LoadAllTest, StartupSettingsGoOutInWireOrderAndTheImageIsUnchanged) {
  Connect();
  const RegisterImage before = panel.image;
  ops.LoadAll();
  EXPECT_EQ(Frames(), Cr(kLoadAllStartupFrames));
  EXPECT_EQ(panel.image.MainReg, before.MainReg);
  EXPECT_EQ(panel.image.PageAReg, before.PageAReg);
  EXPECT_EQ(panel.image.PageBReg, before.PageBReg);
  // What Write ID leaves behind, then the outcome.
  EXPECT_EQ(panel.Log(), " > Write ID...\r\n ... Ok\r\nLoad All: 52 written, 0 failed\r\n");
  EXPECT_EQ(panel.Status(), "Write Control Register Completed");
  EXPECT_EQ(panel.Sel().listTab, 0);
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
}

TEST_F(LoadAllTest, SavesRegisters5789AndPutsThemBack) {
  Connect();
  const auto& reg = panel.image.MainReg;
  panel.SetCell(Group::Main, 5, 0x1234);
  panel.SetCell(Group::Main, 7, 0x0003);
  panel.SetCell(Group::Main, 8, 0x0808);
  panel.SetCell(Group::Main, 9, 0x0909);
  ops.LoadAll();
  EXPECT_EQ(ops.SavedMainRegs, (std::array<int32_t, 4>{0x1234, 0x0003, 0x0808, 0x0909}));
  EXPECT_EQ(reg[7], 0x0003);
  EXPECT_EQ(reg[8], 0x0808);
  EXPECT_EQ(reg[9], 0x0909);
  // The chip is left with the last Page B page selected.
  EXPECT_EQ(board->Main(7), 0x0A03);
}

TEST_F(LoadAllTest, ByteRegistersTakeTheirBoxesLastBoxFirst) {
  Connect();
  SetText("Text_PagePB9_0", "11");
  SetText("Text_PagePB9_15", "FF");
  SetText("Text_PagePB14_0", "1");
  SetText("Text_PagePB14_8", "2");
  SetText("Text_PagePB14_16", "3");
  ops.LoadAll();
  const auto frames = Frames();
  EXPECT_EQ(frames[58], "$WC070480\r");
  EXPECT_EQ(frames[59], "$WB0910FF" + std::string(28, '0') + "11\r");
  EXPECT_EQ(frames[68], "$WC070700\r");
  EXPECT_EQ(frames[69], "$WB0903030201\r");
}

TEST_F(LoadAllTest, AFailedWriteDoesNotStopTheRest) {
  // No acknowledge for the data write of Page A page 3 (the 12th register write).
  Connect({.faults = {{sim::Fault::Silent, "WC", 16}}});
  ops.LoadAll();
  EXPECT_EQ(Frames(), Cr(kLoadAllStartupFrames));
  // The writes after the failure do not cover it up.
  EXPECT_EQ(panel.Status(), "Load All Fail: 1 of 52 registers not written: PA03");
  EXPECT_EQ(panel.Log(),
            " > Write ID...\r\n ... Ok\r\nLoad All: 51 written, 1 failed, first failed: PA03\r\n");
  EXPECT_EQ(ops.LastLoadAll().failed, 1);
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

TEST_F(LoadAllTest, AnInterruptBetweenAPageSelectAndItsWriteLogsTheWriteAsNotSent) {
  Connect();
  panel.SetCell(Group::PageA, 0, 0x1234);
  // The eight main registers below the windows, then the select of Page A page 0.
  ops.protocol().SetStopRequest([this] { return board->FrameCount() >= scanFrames + 9; });
  ops.LoadAll();
  const std::vector<std::string> frames = Frames();
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames.back(), "$WC070000\r");
  EXPECT_EQ(board->PageA(0), 0x1540);  // as the reset left it
  EXPECT_EQ(panel.Log(),
            " > Load to Address Page A(0)   0x1234h\r\n ... Not sent: interrupted\r\n"
            "Load All interrupted: 8 of 52 registers written\r\n");
  EXPECT_EQ(panel.Status(), "Load All interrupted: 8 of 52 registers written");
}

TEST_F(LoadAllTest, APageWhoseSelectIsRefusedStagesNothing) {
  // A NAK for the select of PB09, whose first box holds a byte; PB0A's first box holds
  // none, so its first byte is what the staging buffer held before PB09.
  Connect({.faults = {{sim::Fault::Nak, "WC", 59}}});
  SetText("Text_PagePB9_15", "11");
  SetText("Text_PagePB10_15", "1FF");
  ops.LoadAll();
  const auto frames = Frames();
  ASSERT_GE(frames.size(), 61u);
  EXPECT_EQ(frames[58], "$WC070480\r");
  EXPECT_EQ(frames[59], "$WC070500\r");
  EXPECT_EQ(frames[60], "$WB0910" + std::string(32, '0') + "\r");
  EXPECT_EQ(ops.LastLoadAll().firstFailed, "PB09");
}

TEST_F(LoadAllTest, IdLengthDecidesTheIdFrames) {
  Connect();
  SetOption("Combo_Code_2", 3);
  ops.LoadAll();
  const auto frames = Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[frames.size() - 2], "$WH0000000000000000\r");
  EXPECT_EQ(frames.back(), "$WI00000000\r");
}

}  // namespace
}  // namespace rfreg::testing
