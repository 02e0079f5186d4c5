// SPDX-License-Identifier: GPL-3.0-or-later
// Verify against the simulated chip: a bit the chip gets wrong names exactly its
// register and field, decoded on both sides; a chip that holds the image passes.
#include "ops/verify.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/settings_edit.h"
#include "model/text.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class VerifyTest : public OpsTest {
 protected:
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string_view log = panel.Log();
    for (size_t end; (end = log.find("\r\n")) != std::string_view::npos; log.remove_prefix(end + 2))
      lines.emplace_back(log.substr(0, end));
    return lines;
  }
};

TEST_F(VerifyTest, AChipLoadedWithTheImageMatches) {
  Connect();
  ops.LoadAll();
  ops.Verify();
  EXPECT_TRUE(ops.LastVerify().Matches());
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
  EXPECT_EQ(panel.Status(), "Verify Completed: no register differs");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Read All: 25 read, 0 failed",
                                                  "Verify: no register differs from the image"}));
}

// Each flip lands in a field that reads back as written; Load All writes the image,
// the chip inverts the bit, and Verify names that register and field alone.
TEST_F(VerifyTest, AFlippedBitNamesItsRegisterAndField) {
  struct Case {
    sim::BitFlip flip;
    std::vector<std::string> lines;  // after Read All's summary
  };
  const std::vector<Case> cases = {
      {{sim::BitFlip::Main, 0x00, 10},
       {"Verify: 1 register differs from the image",
        " > [00] System clock: image 0x0020, chip 0x0420",
        "   SDR[6:0]: image 0 [0000000], chip 2 [0000010]"}},
      {{sim::BitFlip::Main, 0x00, 8},
       {"Verify: 1 register differs from the image",
        " > [00] System clock: image 0x0020, chip 0x0120",
        "   GRS: image 0 [0] Fcgrf X48, chip 1 [1] Fcgrf X32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Connect({.flips = {c.flip}});
    ops.LoadAll();
    ops.Verify();
    std::vector<std::string> expected{"Read All: 25 read, 0 failed"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(panel.Status(), "Verify Fail: 1 register differs");
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    const VerifyOutcome& v = ops.LastVerify();
    ASSERT_EQ(v.differing.size(), 1u);
    EXPECT_EQ(v.differing[0].chip, board->Main(c.flip.index));
    // The chip got the flip on the write, as its own record says.
    bool flipped = false;
    for (const sim::FrameRecord& r : board->Records())
      flipped |= r.note == "(" + sim::FlipText(c.flip) + ")";
    EXPECT_TRUE(flipped);
  }
}

// The byte pages read back too: PB09 and PB0A as their 16 bytes, PB0E as the word of
// its last two bytes. A bit the chip got wrong there names its byte or field.
TEST_F(VerifyTest, AFlippedBitOfAByteStringPageNamesItsByte) {
  const std::string z30(30, '0');
  struct Case {
    sim::BitFlip flip;
    std::vector<std::string> lines;  // after Read All's summary
    std::vector<uint8_t> chip;       // what the simulated chip holds in the page
  };
  const std::vector<Case> cases = {
      {{sim::BitFlip::PageB, 9, 0},
       {"Verify: 1 register differs from the image",
        " > [PB09] CCM2: image 0x" + z30 + "00, chip 0x" + z30 + "01",
        "   b[7:0]: image 0 [00000000], chip 1 [00000001]"},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}},
      {{sim::BitFlip::PageB, 10, 13},
       {"Verify: 1 register differs from the image",
        " > [PB0A] CCM3: image 0x" + z30 + "00, chip 0x" + z30.substr(2) + "2000",
        "   b[15:8]: image 0 [00000000], chip 32 [00100000]"},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}},
      {{sim::BitFlip::PageB, 14, 3},
       {"Verify: 1 register differs from the image",
        " > [PB0E] BTN_CMD: image 0x000000, chip 0x000008",
        "   Button_One: image 0 [00000000], chip 8 [00001000]"},
       {0, 0, 0x08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[1]);
    Connect({.flips = {c.flip}});
    ops.LoadAll();
    ops.Verify();
    std::vector<std::string> expected{"Read All: 25 read, 0 failed"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(panel.Status(), "Verify Fail: 1 register differs");
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    EXPECT_EQ(board->BytePage(c.flip.index), c.chip);
  }
}

TEST_F(VerifyTest, AFieldThatDoesNotReadBackIsNotCompared) {
  // Bit 15 of 0F is DFCD: written, never shown by a read.
  Connect({.flips = {{sim::BitFlip::Main, 0x0F, 15}}});
  ops.LoadAll();
  ops.Verify();
  EXPECT_TRUE(ops.LastVerify().Matches());
  EXPECT_NE(board->Main(0x0F) & 0x8000,
            RegisterCell(panel.image, *FindRegisterById("0F")) & 0x8000);
}

// In FIFO mode the chip shows its packet status in 0F (TRER: TX or RX under way; CRCF,
// FECF) where the settings have TRER, WWSE and CCE. A chip that holds the settings
// matches, whatever the status bits say.
TEST_F(VerifyTest, TheFifoModeStatusOf0FIsNoDifference) {
  struct Case {
    const char* name;
    std::vector<std::string> edits;  // over FIFO mode with CRC on
    int strobe;                      // after Load All; -1 none
    std::string read;                // the chip's reply to the read of 0F
  };
  const std::vector<Case> cases = {
      {"TRER set, the chip idle", {"0F.TRER=1", "0F.WWSE=1", "0F.CCE=1"}, -1, "$0080\r"},
      {"TRER clear, the chip listening", {"0F.TRER=0", "0F.WWSE=1", "0F.CCE=1"}, 4, "$0088\r"},
      {"all three clear, the chip listening", {"0F.TRER=0", "0F.WWSE=0", "0F.CCE=0"}, 4, "$0088\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect();
    std::string error;
    for (const char* edit : {"0F.FMS=1", "PA0E.CRCS=1"})
      ASSERT_TRUE(ApplyEdit(panel, edit, &error));
    for (const std::string& edit : c.edits) ASSERT_TRUE(ApplyEdit(panel, edit, &error)) << error;
    ops.LoadAll();
    if (c.strobe >= 0) ops.Strobe(c.strobe);
    ops.Verify();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Read All: 25 read, 0 failed",
                                                    "Verify: no register differs from the image"}));
    EXPECT_EQ(panel.Status(), "Verify Completed: no register differs");
    // The chip holds the settings; its read says otherwise at the status bits.
    const int32_t mode = RegisterCell(panel.image, *FindRegisterById("0F"));
    EXPECT_EQ(board->Main(0x0F), mode);
    const auto& records = board->Records();
    const auto read = std::find_if(records.rbegin(), records.rend(),
                                   [](const sim::FrameRecord& r) { return r.frame == "$RC0F\r"; });
    ASSERT_NE(read, records.rend());
    ASSERT_EQ(read->replies.size(), 1u);
    EXPECT_EQ(std::string(read->replies[0].bytes.begin(), read->replies[0].bytes.end()), c.read);
  }
}

// The calibration enables of 0F start their calibration when written and clear
// themselves when it is done: a chip that took them is no difference.
TEST_F(VerifyTest, CalibrationEnablesThatClearedThemselvesAreNoDifference) {
  Connect();
  for (const char* box : {"Check_Mode_1", "Check_Mode_2", "Check_Mode_11", "Check_Mode_12"})
    panel.SetChecked(Id(box), true);
  ops.LoadAll();
  const int32_t mode = RegisterCell(panel.image, *FindRegisterById("0F"));
  EXPECT_EQ(mode & 0x1806, 0x1806);
  const std::vector<std::string> frames = Frames();
  EXPECT_EQ(std::count(frames.begin(), frames.end(), "$WC0F" + *HexValueText(mode, 4) + "\r"), 1);
  ops.Verify();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Read All: 25 read, 0 failed",
                                                  "Verify: no register differs from the image"}));
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
  // The chip ran the calibrations and cleared the enables.
  EXPECT_EQ(board->Main(0x0F) & 0x1806, 0);
}

TEST_F(VerifyTest, AnEditAfterLoadAllDiffersInEveryFieldTheWriteTold) {
  Connect();
  ops.LoadAll();
  // DFCD of 0F does not read back, but the chip state has it from Load All's write.
  panel.SetChecked(Id("Check_Mode_15"), true);
  SetText("Text_SDR", "5");
  ops.Verify();
  ASSERT_EQ(ops.LastVerify().differing.size(), 2u);
  EXPECT_EQ(RegisterId(*ops.LastVerify().differing[0].reg), "00");
  EXPECT_EQ(RegisterId(*ops.LastVerify().differing[1].reg), "0F");
  EXPECT_EQ(FieldTag(*ops.LastVerify().differing[1].fields.at(0).field), "DFCD");
}

TEST_F(VerifyTest, ARowNotReadFailsVerifyAndIsNotCompared) {
  Connect({.faults = {{sim::Fault::Nak, "RC", 1}}});
  ops.Verify();
  EXPECT_FALSE(ops.LastVerify().Matches());
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
  EXPECT_EQ(panel.Status(), "Read All Fail: 1 of 25 registers not read");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Read All: 24 read, 1 failed: 00",
                                                  "Verify: no difference in the registers read"}));
}

// The window's table and verdict: a register's line with its values, then its fields.
TEST_F(VerifyTest, TheTableAndVerdictOfTheOutcome) {
  Connect();
  ops.LoadAll();
  panel.SetChecked(Id("Check_Mode_15"), true);
  SetText("Text_SDR", "5");
  ops.Verify();
  EXPECT_EQ(VerifyVerdict(ops.LastVerify()), "2 registers differ");
  EXPECT_EQ(VerifyTable(ops.LastVerify()), (std::vector<VerifyRow>{
                                               {"[00] System clock", "", "0x0A20", "0x0020"},
                                               {"", "SDR[6:0]", "5 [0000101]", "0 [0000000]"},
                                               {"[0F] Mode control", "", "0x8000", "0x0000"},
                                               {"", "DFCD", "1 [1]", "0 [0]"},
                                           }));
  panel.SetChecked(Id("Check_Mode_15"), false);
  SetText("Text_SDR", "0");
  ops.Verify();
  EXPECT_EQ(VerifyVerdict(ops.LastVerify()), "no register differs");
  EXPECT_TRUE(VerifyTable(ops.LastVerify()).empty());
}

TEST_F(VerifyTest, TheVerdictOfARowNotReadSaysSo) {
  Connect({.faults = {{sim::Fault::Nak, "RC", 1}}});
  ops.Verify();
  EXPECT_EQ(VerifyVerdict(ops.LastVerify()), "no difference in the registers read");
}

TEST(VerifyTextTest, FieldsAreNamedAndDecodedAsTheReadBackDecodeShowsThem) {
  const RegisterDesc& r00 = *FindRegisterById("00");
  EXPECT_EQ(FieldTag(r00.fields[0]), "SDR[6:0]");
  EXPECT_EQ(FieldTag(r00.fields[1]), "GRS");
  EXPECT_EQ(DecodedField(r00.fields[0], 5), "5 [0000101]");
  EXPECT_EQ(DecodedField(r00.fields[1], 1), "1 [1] Fcgrf X32");
}

}  // namespace
}  // namespace rfreg::testing
