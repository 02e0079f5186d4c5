// SPDX-License-Identifier: GPL-3.0-or-later
// The chip column: a row's text, marker and tool tip for what the chip was seen to
// hold, and the column following writes, reads, edits and resets on the simulated chip.
#include "ops/chip_column.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

const RegisterDesc& Reg(std::string_view id) {
  return *FindRegisterById(id);
}

// SetUp pins TZ to UTC so the "Seen at" line is fixed. Seen builds a known chip row stamped at a
// fixed time.
class ChipColumnCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  static ChipRow Seen(ChipKnowledge knowledge, int64_t value, std::vector<uint8_t> bytes = {}) {
    return {.known = true,
            .knowledge = knowledge,
            .value = value,
            .bytes = std::move(bytes),
            .at = std::chrono::system_clock::from_time_t(1714572187)};  // 2024-05-01 14:03:07
  }
};

TEST_F(ChipColumnCellTest, RowsWithoutARegisterShowNothing) {
  for (const RegisterDesc* r :
       {FindRegister(Group::Main, 8), FindRegister(Group::Main, 9), &IdFifoRow()}) {
    // Rows with no register give the default, empty cell even when the chip row is marked known.
    EXPECT_EQ(ChipColumnCell(*r, 0, {}, Seen(ChipKnowledge::AllFields, 0)), ChipCell{});
  }
}

// 0x0420 against 0x0020 differs only in SDR, with 0x0420 >> 9 = 2 against 0. 0x0120 against 0x0A27
// differs in SDR (0 against 5), GRS (1 against 0) and CSC (0 against 7), while GRC is 4 in both
// and is not listed.
TEST_F(ChipColumnCellTest, TextMarkerAndToolTip) {
  const struct {
    const char* id;
    int64_t image;
    ChipRow chip;
    ChipCell cell;
  } cases[] = {
      {"00",
       0x0020,
       ChipRow{},
       {ChipCellState::Unknown, "not yet known", "",
        "[00] System clock: not yet known on the chip\nNo write or read of it since start-up, or "
        "since a reset, Init. RF, a lost board or a failed exchange may have changed it"}},
      {"00",
       0x0020,
       Seen(ChipKnowledge::AllFields, 0x0020),
       {ChipCellState::Same, "0x0020", "",
        "[00] System clock: chip 0x0020, as in the image\nSeen at 2024-05-01 14:03:07"}},
      {"00",
       0x0020,
       Seen(ChipKnowledge::ReadBack, 0x0420),
       {ChipCellState::Differs, "0x0420", kChipDiffersMarker,
        "[00] System clock: chip 0x0420, image 0x0020\n"
        "SDR[6:0]: image 0 [0000000], chip 2 [0000010]\n"
        "Read back: compared in SDR[6:0], GRS, GRC[4:0], CSC[2:0], the fields a read shows as "
        "written\n"
        "Seen at 2024-05-01 14:03:07"}},
      {"00",
       0x0A27,
       Seen(ChipKnowledge::AllFields, 0x0120),
       {ChipCellState::Differs, "0x0120", kChipDiffersMarker,
        "[00] System clock: chip 0x0120, image 0x0A27\n"
        "SDR[6:0]: image 5 [0000101], chip 0 [0000000]\n"
        "GRS: image 0 [0] Fcgrf X48, chip 1 [1] Fcgrf X32\n"
        "CSC[2:0]: image 7 [111], chip 0 [000]\n"
        "Seen at 2024-05-01 14:03:07"}},
      // DFCD (bit 15 of 0F) does not read back: a read that differs there alone is no
      // difference, and the tool tip says what was compared.
      {"0F",
       0x0000,
       Seen(ChipKnowledge::ReadBack, 0x8000),
       {ChipCellState::Same, "0x8000", "", ""}},
      {"PB0E",
       0x010203,
       Seen(ChipKnowledge::AllFields, 0, {0x01, 0x02, 0x03}),
       {ChipCellState::Same, "0x010203", "",
        "[PB0E] BTN_CMD: chip 0x010203, as in the image\nSeen at 2024-05-01 14:03:07"}},
      // Known from a word read alone: the word, and only its fields compared.
      {"PB0E",
       0x990ABC,
       Seen(ChipKnowledge::ReadBack, 0, {0x00, 0x0A, 0xBC}),
       {ChipCellState::Same, "0x0ABC", "", ""}},
      {"PB0E",
       0x010204,
       Seen(ChipKnowledge::AllFields, 0, {0x01, 0x02, 0x03}),
       {ChipCellState::Differs, "0x010203", kChipDiffersMarker,
        "[PB0E] BTN_CMD: chip 0x010203, image 0x010204\n"
        "Button_One: image 4 [00000100], chip 3 [00000011]\n"
        "Seen at 2024-05-01 14:03:07"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell.toolTip);
    // The byte-vector argument is empty here because these rows are compared as words.
    const ChipCell cell = ChipColumnCell(Reg(c.id), c.image, {}, c.chip);
    EXPECT_EQ(cell.state, c.cell.state);
    EXPECT_EQ(cell.text, c.cell.text);
    EXPECT_EQ(cell.marker, c.cell.marker);
    // An empty expected tool tip leaves it unchecked; the 0F case has its tip checked separately
    // below.
    if (!c.cell.toolTip.empty()) {
      EXPECT_EQ(cell.toolTip, c.cell.toolTip);
    }
  }
  // Even when the cell counts as the same, the 0F tip states both values and says which fields the
  // read compared.
  const ChipCell dfcd = ChipColumnCell(Reg("0F"), 0, {}, Seen(ChipKnowledge::ReadBack, 0x8000));
  EXPECT_EQ(dfcd.toolTip.substr(0, dfcd.toolTip.find('\n')),
            "[0F] Mode control: chip 0x8000, image 0x0000");
  EXPECT_NE(dfcd.toolTip.find("\nRead back: compared in "), std::string::npos);
}

TEST_F(ChipColumnCellTest, ByteStringPagesCompareEveryByte) {
  // Every one of the 16 bytes is compared, and the tip prints both strings with the first byte
  // leftmost. A change in byte 15 alone is enough to make the cell differ.
  std::vector<uint8_t> sent(16, 0x00);
  sent[0] = 0xA5;
  std::vector<uint8_t> image = sent;
  const ChipCell same =
      ChipColumnCell(Reg("PB09"), 0, image, Seen(ChipKnowledge::AllFields, 0, sent));
  EXPECT_EQ(same.state, ChipCellState::Same);
  EXPECT_EQ(same.text, "16 bytes");
  EXPECT_EQ(same.toolTip,
            "[PB09] CCM2: chip as in the image\n"
            "Chip  A5000000000000000000000000000000\n"
            "Image A5000000000000000000000000000000\n"
            "Seen at 2024-05-01 14:03:07");
  image[15] = 0x01;
  const ChipCell differs =
      ChipColumnCell(Reg("PB09"), 0, image, Seen(ChipKnowledge::AllFields, 0, sent));
  EXPECT_EQ(differs.state, ChipCellState::Differs);
  EXPECT_EQ(differs.marker, kChipDiffersMarker);
  EXPECT_EQ(differs.toolTip,
            "[PB09] CCM2: chip differs from the image\n"
            "Chip  A5000000000000000000000000000000\n"
            "Image A5000000000000000000000000000001\n"
            "Seen at 2024-05-01 14:03:07");
}

// The column as the window computes it, against the simulated chip.
class ChipColumnTest : public OpsTest {
 protected:
  // The column is rebuilt from the panel's settings and the operations' chip state on each call.
  // It must have one cell per row, and at throws on a row outside the column.
  ChipCell Cell(Group group, int row) {
    const std::vector<ChipCell> column =
        ChipColumn(group, SettingsOf(panel, ops.protocol().ByteRegs), ops.Chip());
    EXPECT_EQ(static_cast<int>(column.size()), RowCount(group));
    return column.at(static_cast<size_t>(row));
  }
};

TEST_F(ChipColumnTest, FollowsWritesReadsEditsAndResets) {
  // The flip inverts bit 10 of main register 0 on the board, so writing 0x0020 leaves 0x0020 ^
  // 0x0400 = 0x0420 on the chip.
  Connect({.flips = {{sim::BitFlip::Main, 0x00, 10}}});
  EXPECT_EQ(Cell(Group::Main, 0).text, "not yet known");

  ops.WriteRow(Group::Main, 0);
  // After the write the column shows what was sent, 0x0020, since the flip is not seen until a
  // read.
  EXPECT_EQ(Cell(Group::Main, 0).text, "0x0020");
  EXPECT_EQ(Cell(Group::Main, 0).state, ChipCellState::Same);

  // The chip inverted bit 10 on the write; the read shows it.
  ops.ReadRow(Group::Main, 0);
  ChipCell cell = Cell(Group::Main, 0);
  EXPECT_EQ(cell.text, "0x0420");
  EXPECT_EQ(cell.marker, kChipDiffersMarker);
  EXPECT_NE(cell.toolTip.find("\nSDR[6:0]: image 0 [0000000], chip 2 [0000010]\n"),
            std::string::npos);

  // An edit to the same value as the chip's makes the row match again.
  SetText("Text_SDR", "2");
  EXPECT_EQ(Cell(Group::Main, 0).state, ChipCellState::Same);

  // A page written through its window.
  ops.WriteRow(Group::PageA, 13);
  EXPECT_EQ(Cell(Group::PageA, 13).text, "0x403F");
  ops.WriteRow(Group::PageB, 9);
  EXPECT_EQ(Cell(Group::PageB, 9).text, "16 bytes");
  EXPECT_EQ(Cell(Group::PageB, 9).state, ChipCellState::Same);
  // Changing the first byte box of PB09 is enough to make the 16-byte row differ.
  SetText("Text_PagePB9_15", "A5");
  EXPECT_EQ(Cell(Group::PageB, 9).state, ChipCellState::Differs);

  ops.ResetChip();
  for (Group g : {Group::Main, Group::PageA, Group::PageB}) {
    for (int row = 0; row < RowCount(g); ++row) {
      const ChipCell c = Cell(g, row);
      // Rows without a register stay None; every other row must become unknown after the reset.
      if (c.state != ChipCellState::None) {
        EXPECT_EQ(c.state, ChipCellState::Unknown) << row;
      }
    }
  }
}

TEST_F(ChipColumnTest, AFailedWriteLeavesTheRowUnknown) {
  // The first WC is refused, so the first write leaves row 3 unknown; the second write goes
  // through and shows 0x0000.
  Connect({.faults = {{sim::Fault::Nak, "WC", 1}}});
  ops.WriteRow(Group::Main, 3);
  EXPECT_EQ(Cell(Group::Main, 3).state, ChipCellState::Unknown);
  ops.WriteRow(Group::Main, 3);
  EXPECT_EQ(Cell(Group::Main, 3).text, "0x0000");
}

}  // namespace
}  // namespace rfreg::testing
