// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// An empty subclass of OpsTest, so these tests use its Connect, Frames, SetText and panel under
// their own suite name.
class RegisterRowsTest : public OpsTest {};

// One row write and what it must produce. The boxes are text boxes set by name before the write.
// The frames are expected without their carriage return, which Cr adds. The log and status are the
// panel's text afterwards.
struct WriteCase {
  Group group;
  int row;
  std::vector<std::pair<std::string, std::string>> boxes;  // set before the write
  std::vector<std::string> frames;
  std::string log;
  std::string status;
};

TEST_F(RegisterRowsTest, WriteSendsPageSelectAndValueAndLogsTheRow) {
  // Twenty-eight zeros stand for fourteen zero bytes in hex, so each byte-page frame shows only
  // the bytes a case sets.
  const std::string z28(28, '0');
  // Page A rows select their page in the top four bits of register 7 and send the value through
  // register 8 (row 13 gives 0xD000, then $WC08). Page B word rows put row × 128 in bits 11 to 7
  // and send through register 9 (row 3 gives 0x0180). Byte rows send $WB09, a hex byte count (10
  // is 16, 11 is 17, 03 is 3), then the bytes, highest-numbered box first.
  const std::vector<WriteCase> cases = {
      {Group::Main,
       0,
       {},
       {"$WC000020"},
       " > Load to Address(0)   0x0020h\r\n ... Ok\r\n",
       "Write Register Completed"},
      {Group::Main,
       10,
       {},
       {"$WC0A1890"},
       " > Load to Address(10)   0x1890h\r\n ... Ok\r\n",
       "Write Register Completed"},
      {Group::PageA,
       13,
       {},
       {"$WC07D000", "$WC08403F"},
       " > Load to Address Page A(13)   0x403Fh\r\n ... Ok\r\n",
       "Write Register Completed"},
      {Group::PageB,
       3,
       {},
       {"$WC070180", "$WC091800"},
       " > Load to Address Page B(3)   0x1800h\r\n ... Ok\r\n",
       "Write Register Completed"},
      {Group::PageB,
       9,
       {{"Text_PagePB9_15", "FF"}, {"Text_PagePB9_0", "11"}},
       {"$WC070480", "$WB0910FF" + z28 + "11"},
       " > Load to Address B(9)   0xFF" + z28 + "11h\r\n ... Ok\r\n",
       "Write Bytes Register..."},
      {Group::PageB,
       10,
       {{"Text_PagePB10_14", "3C"}},
       {"$WC070500", "$WB0910003C" + z28},
       " > Load to Address B(10)   0x003C" + z28 + "h\r\n ... Ok\r\n",
       "Write Bytes Register..."},
      // The nonce's log line has no "B".
      {Group::PageB,
       12,
       {{"Text_PagePB12_16", "A5"}},
       {"$WC070600", "$WB0911A5" + z28 + "0000"},
       " > Load to Address(12)   0xA5" + z28 + "0000h\r\n ... Ok\r\n",
       "Write Bytes Register..."},
      // Button one, two and the long button: the long button goes first.
      {Group::PageB,
       14,
       {{"Text_PagePB14_0", "1"}, {"Text_PagePB14_8", "2"}, {"Text_PagePB14_16", "3"}},
       {"$WC070700", "$WB0903030201"},
       " > Load to Address B(14)   0x030201h\r\n ... Ok\r\n",
       "Write Bytes Register..."},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(RegisterId(*FindRegister(c.group, c.row)));
    // Connect again for each case, so the frames and log hold only this case's write and not the
    // scan's frames.
    Connect();
    for (const auto& [name, text] : c.boxes) SetText(name, text);
    const auto before = panel.image.MainReg;
    ops.WriteRow(c.group, c.row);
    EXPECT_EQ(Frames(), Cr(c.frames));
    EXPECT_EQ(panel.Log(), c.log);
    EXPECT_EQ(panel.Status(), c.status);
    // The page select goes to the board only. The image's register 7 and every other main cell
    // keep what they held, so the next select is built from the image again.
    EXPECT_EQ(panel.image.MainReg, before);
    EXPECT_EQ(ops.LastResult(), OpResult::Ok);
  }
}

// Each select is built from the image's register 7, not from the last frame sent. Page A row 3
// keeps 0xA7F and sets the top nibble to 3, giving 0x3A7F. Page B row 1 clears bits 11 to 7 of
// 0x5A7F (giving 0x507F) and adds 1 × 128, giving 0x50FF with Page A still at 5.
TEST_F(RegisterRowsTest, PageSelectKeepsTheOtherBitsOfRegister7) {
  Connect();
  panel.SetCell(Group::Main, 7, 0x5A7F);  // PGAS 5, PGBS 20, low bits set
  ops.WriteRow(Group::PageA, 3);
  ops.WriteRow(Group::PageB, 1);
  EXPECT_EQ(Frames(), Cr({"$WC073A7F", "$WC080000", "$WC0750FF", "$WC090000"}));
  EXPECT_EQ(panel.image.MainReg[7], 0x5A7F);
}

// A box whose text is not a byte makes the write use the staged ByteRegs entry. ByteRegs[1] lies
// behind Text_PagePB14_8, so emptying that box after typing 2 sends 77 between 03 and 01.
TEST_F(RegisterRowsTest, ByteBoxThatIsNotAByteLeavesItsStagedByte) {
  Connect();
  ops.protocol().ByteRegs[1] = 0x77;
  SetText("Text_PagePB14_8", "2");
  SetText("Text_PagePB14_16", "3");
  SetText("Text_PagePB14_0", "1");
  SetText("Text_PagePB14_8", "");  // empty: not a number
  ops.WriteRow(Group::PageB, 14);
  // back() is the byte write; the frame before it is the page select.
  EXPECT_EQ(Frames().back(), "$WB0903037701\r");
}

// A write the board refused, or one an interrupt held back, is logged as such, never
// " ... Ok"; the chip keeps what it held.
TEST_F(RegisterRowsTest, AWriteTheBoardDidNotTakeIsLoggedAsSuch) {
  // One write the board did not take. The board field carries the simulated faults, and
  // chipUntouched checks that the simulated chip still holds what it held before.
  struct Case {
    const char* name;
    sim::Options board;
    int framesBeforeStop;  // an interrupt before this frame; -1 none
    Group group;
    int row;
    std::vector<std::string> frames;
    std::string log;
    std::string status;
    std::function<bool(const sim::Board&)> chipUntouched;
  };
  // Thirty zeros followed by 12 are PB09's sixteen bytes when only its lowest box holds 12.
  const std::string z30(30, '0');
  // A Nak counts frames of one kind. WC 1 refuses a main write itself, while WC 2 lets the page
  // select through and refuses the value after it. The refused byte write still reports Write
  // Bytes Register..., and the other cases report Write Control Register Fail....
  const std::vector<Case> cases = {
      {"0A refused",
       {.faults = {{sim::Fault::Nak, "WC", 1}}},
       -1,
       Group::Main,
       10,
       {"$WC0A1234"},
       " > Load to Address(10)   0x1234h\r\n ... Fail: not acknowledged\r\n",
       "Write Control Register Fail...",
       [](const sim::Board& b) { return b.Main(0x0A) == 0x1890; }},
      {"PA03 refused after its page select",
       {.faults = {{sim::Fault::Nak, "WC", 2}}},
       -1,
       Group::PageA,
       3,
       {"$WC073000", "$WC081234"},
       " > Load to Address Page A(3)   0x1234h\r\n ... Fail: not acknowledged\r\n",
       "Write Control Register Fail...",
       [](const sim::Board& b) { return b.PageA(3) == 0; }},
      {"PB09 bytes refused",
       {.faults = {{sim::Fault::Nak, "WB", 1}}},
       -1,
       Group::PageB,
       9,
       {"$WC070480", "$WB0910" + z30 + "12"},
       " > Load to Address B(9)   0x" + z30 + "12h\r\n ... Fail: not acknowledged\r\n",
       "Write Bytes Register...",
       [](const sim::Board& b) { return b.BytePage(9) == std::vector<uint8_t>(16, 0); }},
      {"PA03 interrupted after its page select",
       {},
       1,
       Group::PageA,
       3,
       {"$WC073000"},
       " > Load to Address Page A(3)   0x1234h\r\n ... Not sent: interrupted\r\n",
       "Write Control Register Fail...",
       [](const sim::Board& b) { return b.PageA(3) == 0; }},
      {"0A interrupted",
       {},
       0,
       Group::Main,
       10,
       {},
       " > Load to Address(10)   0x1234h\r\n ... Not sent: interrupted\r\n",
       "Write Control Register Fail...",
       [](const sim::Board& b) { return b.Main(0x0A) == 0x1890; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(c.board);
    // Each row gets a value unlike the chip's (0x1890 in 0A, zero in PA03 and PB09). A write that
    // slipped through would therefore change the chip and fail chipUntouched.
    panel.SetCell(Group::Main, 10, 0x1234);
    panel.SetCell(Group::PageA, 3, 0x1234);
    SetText("Text_PagePB9_0", "12");
    if (c.framesBeforeStop >= 0) {
      // The stop request counts from the frames the scan already sent. With 1 it turns true once
      // the page select is out, so the value is never sent. With 0 it is true from the start, so
      // nothing goes out.
      ops.protocol().SetStopRequest([this, n = c.framesBeforeStop] {
        return board->FrameCount() >= scanFrames + static_cast<size_t>(n);
      });
    }
    ops.WriteRow(c.group, c.row);
    EXPECT_EQ(Frames(), Cr(c.frames));
    EXPECT_EQ(panel.Log(), c.log);
    EXPECT_EQ(panel.Status(), c.status);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    EXPECT_TRUE(c.chipUntouched(*board));
  }
}

// Fields are listed from bit 0 upward, each as its decimal value and its bits. For example, 0x8005
// gives MC[14:0]=5 and AFC (bit 15) = 1, and row 0's 0x0020 puts 4 in GRC[4:0], bits 7 to 3.
TEST_F(RegisterRowsTest, ReadPrintsHeaderAndStatusFields) {
  Connect();
  panel.SetCell(Group::Main, 3, 0x8005);
  ops.WriteRow(Group::Main, 3);
  // Drops the write's frame, so only the read's frames are compared.
  ForgetFrames();

  ops.ReadRow(Group::Main, 3);
  EXPECT_EQ(Frames(), Cr({"$RC03"}));
  EXPECT_EQ(panel.Log(),
            " > Read Address(3) ...\r\n\r\n1000,0000,0000,0101\r\n"
            "MC[14:0]=5 [000000000000101]\r\nAFC=1 [1]\r\n");
  EXPECT_EQ(panel.Status(), "Read Register Completed");

  ops.ReadRow(Group::Main, 0);
  EXPECT_EQ(panel.Log(),
            " > Read Address(0) ...\r\n\r\n0000,0000,0010,0000\r\n"
            "CSC[2:0]=0 [000]\r\nGRC[4:0]=4 [00100]\r\nGRS=0 [0]\r\nSDR[6:0]=0 [0000000]\r\n");
}

// Page A row 1 sets the top nibble of register 7 to 1, and the image keeps 0x1000 after the read.
TEST_F(RegisterRowsTest, PageAReadLeavesThePageSelected) {
  Connect();
  ops.ReadRow(Group::PageA, 1);
  EXPECT_EQ(Frames(), Cr({"$WC071000", "$RC08"}));
  EXPECT_EQ(panel.Log(),
            " > Read Address Page A(1) ...\r\n\r\n0000,0000,0000,0000\r\n"
            "RCO[9:0]=0 [0000000000]\r\nVBD=0 [0]\r\nBODF=0 [0]\r\n");
  EXPECT_EQ(panel.image.MainReg[7], 0x1000);
}

// The Page B word read selects row 3 (0x0180) on the board, but the image's register 7 goes back
// to 0.
TEST_F(RegisterRowsTest, PageBReadPutsRegister7Back) {
  Connect();
  ops.ReadRow(Group::PageB, 3);
  EXPECT_EQ(Frames(), Cr({"$WC070180", "$RC09"}));
  EXPECT_EQ(panel.Log(),
            " > Read Address Page B(3) ...\r\n\r\n0001,1000,0000,0000\r\n"
            "ESRKS=0 [0]\r\nRCR[3:0]=0 [0000]\r\nVPOAK=0 [0]\r\nARTEF=0 [0]\r\n");
  EXPECT_EQ(panel.image.MainReg[7], 0);
}

// Each of the sixteen bytes is printed without its leading zero: 05 gives 5, 0A gives A, and each
// of the thirteen zero bytes gives one 0. Unlike the Page B word read, this byte page leaves its
// select 0x0480 in the image.
TEST_F(RegisterRowsTest, KeyPageReadShowsBytesWithoutLeadingZeros) {
  Connect();
  SetText("Text_PagePB9_15", "05");
  SetText("Text_PagePB9_14", "0A");
  SetText("Text_PagePB9_0", "C3");
  ops.WriteRow(Group::PageB, 9);
  ForgetFrames();
  ops.ReadRow(Group::PageB, 9);
  EXPECT_EQ(Frames(), Cr({"$WC070480", "$RB0910"}));
  EXPECT_EQ(panel.Log(), " > Read Address(9) ...\r\n\r\n0x5A" + std::string(13, '0') + "C3\r\n");
  EXPECT_EQ(panel.Status(), "Read Register Completed");
  EXPECT_EQ(panel.image.MainReg[7], 0x0480);
}

// PB14 is read as a word through register 9, so only the low two bytes written (02 and 01) come
// back. The long button's 03 is not shown.
TEST_F(RegisterRowsTest, ButtonCommandReadShowsTheWordReadInHex) {
  Connect();
  SetText("Text_PagePB14_0", "1");
  SetText("Text_PagePB14_8", "2");
  SetText("Text_PagePB14_16", "3");
  ops.WriteRow(Group::PageB, 14);
  ForgetFrames();
  ops.ReadRow(Group::PageB, 14);
  EXPECT_EQ(Frames(), Cr({"$WC070700", "$RC09"}));
  EXPECT_EQ(panel.Log(), " > Read Address(14) ...\r\n\r\n0x0201\r\n");
}

// Even when the read fails, the Page B select (5 × 128 = 0x0280) stays in bits 11 to 7 of the
// image's register 7, other bits kept. No header is logged.
TEST_F(RegisterRowsTest, FailedReadLeavesAnEmptyLog) {
  Connect({.faults = {{sim::Fault::Silent, "RC"}}});
  const int32_t reg7 = panel.image.MainReg[7];
  ops.ReadRow(Group::PageB, 5);
  EXPECT_EQ(panel.Status(), "Read Control Register Fail");
  EXPECT_EQ(panel.Log(), "");
  EXPECT_EQ(panel.image.MainReg[7], (reg7 & ~0x0F80) | (5 * 128));  // page stays selected
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

TEST_F(RegisterRowsTest, DashRowsDoNothing) {
  Connect();
  panel.SetLogText("kept");
  panel.SetStatus("kept too");
  // Main 8 and 9 carry the Page A and Page B values in the frames above, and 16 is past row 15.
  const std::vector<std::pair<Group, int>> writes = {
      {Group::Main, 8}, {Group::Main, 9}, {Group::Main, 16}};
  const std::vector<std::pair<Group, int>> reads = {{Group::Main, 1},   {Group::Main, 16},
                                                    {Group::PageA, 0},  {Group::PageA, 14},
                                                    {Group::PageB, 12}, {Group::PageB, 20}};
  // Each call returns NotAvailable before sending a frame, logging or setting the status.
  for (auto [g, r] : writes) {
    ops.WriteRow(g, r);
    EXPECT_EQ(ops.LastResult(), OpResult::NotAvailable);
  }
  for (auto [g, r] : reads) {
    ops.ReadRow(g, r);
    EXPECT_EQ(ops.LastResult(), OpResult::NotAvailable);
  }
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(panel.Log(), "kept");
  EXPECT_EQ(panel.Status(), "kept too");
}

// Only 0 to 0x0F are taken; 0x0F sends row 15's image value, here zero.
TEST_F(RegisterRowsTest, WriteRegisterTakesOnlyMainRegisterAddresses) {
  Connect();
  for (int address : {-1, 16, 0x20, 255}) {
    ops.WriteRegister(address);
    EXPECT_EQ(ops.LastResult(), OpResult::NotAvailable) << address;
  }
  EXPECT_TRUE(Frames().empty());
  ops.WriteRegister(0x0F);
  EXPECT_EQ(Frames(), Cr({"$WC0F0000"}));
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
}

}  // namespace
}  // namespace rfreg::testing
