// SPDX-License-Identifier: GPL-3.0-or-later
// What the chip was last seen to hold, as the operations keep it: known after a write
// or read the board took, unknown after anything that may have changed it unseen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ops/load_changed.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class ChipStateTest : public OpsTest {
 protected:
  const ChipRow& Chip(const char* id) const { return ops.Chip().Row(*FindRegisterById(id)); }
};

// A row as the table should hold it: its value, or unknown (nullopt).
struct RowExpectation {
  const char* id;
  std::optional<int64_t> value;
  ChipKnowledge knowledge = ChipKnowledge::AllFields;
};

struct ChipCase {
  const char* name;
  sim::Options board;
  std::function<void(Operations&)> run;
  std::vector<RowExpectation> rows;
};

TEST_F(ChipStateTest, EachExchangeLeavesTheRowsItTouched) {
  const std::vector<ChipCase> cases = {
      {"start-up", {}, [](Operations&) {}, {{"00", std::nullopt}, {"PA0D", std::nullopt}}},
      {"main write",
       {},
       [](Operations& o) { o.WriteRow(Group::Main, 0); },
       {{"00", 0x0020}, {"01", std::nullopt}}},
      // The page select the write went through is on the chip as well.
      {"page write",
       {},
       [](Operations& o) { o.WriteRow(Group::PageA, 13); },
       {{"PA0D", 0x403F}, {"07", 0xD000}, {"PA0C", std::nullopt}}},
      {"byte page write",
       {},
       [](Operations& o) { o.WriteRow(Group::PageB, 10); },
       {{"PB0A", 0}, {"07", 0x0500}}},
      {"write refused",
       {.faults = {{sim::Fault::Nak, "WC", 2}}},
       [](Operations& o) {
         o.WriteRow(Group::Main, 0);
         o.WriteRow(Group::Main, 0);
       },
       {{"00", std::nullopt}}},
      {"write not answered",
       {.faults = {{sim::Fault::Silent, "WC", 2}}},
       [](Operations& o) {
         o.WriteRow(Group::Main, 1);
         o.WriteRow(Group::Main, 1);
       },
       {{"01", std::nullopt}}},
      {"a refused page select leaves the page as it was",
       {.faults = {{sim::Fault::Nak, "WC", 3}}},
       [](Operations& o) {
         o.WriteRow(Group::PageA, 13);
         o.WriteRow(Group::PageA, 12);
       },
       {{"PA0D", 0x403F}, {"07", std::nullopt}, {"PA0C", std::nullopt}}},
      // The word read back, as the chip reports it: only some of its fields tell.
      {"read",
       {},
       [](Operations& o) { o.ReadRow(Group::Main, 0); },
       {{"00", 0x0020, ChipKnowledge::ReadBack}}},
      {"read refused",
       {.faults = {{sim::Fault::Nak, "RC", 1}}},
       [](Operations& o) {
         o.WriteRow(Group::Main, 0);
         o.ReadRow(Group::Main, 0);
       },
       {{"00", std::nullopt}}},
      // A read after a write keeps what the write told about the fields it cannot show.
      {"write then read",
       {},
       [](Operations& o) {
         o.WriteRow(Group::Main, 14);
         o.ReadRow(Group::Main, 14);
       },
       {{"0E", 0x0000}}},
      {"reset",
       {},
       [](Operations& o) {
         o.WriteRow(Group::Main, 0);
         o.WriteRow(Group::PageA, 13);
         o.ResetChip();
       },
       {{"00", std::nullopt}, {"07", std::nullopt}, {"PA0D", std::nullopt}}},
      {"reset refused",
       {.faults = {{sim::Fault::Nak, "S0"}}},
       [](Operations& o) {
         o.WriteRow(Group::Main, 0);
         o.ResetChip();
       },
       {{"00", std::nullopt}}},
      {"board lost",
       {.disconnectAfter = 2 + 2},
       [](Operations& o) {
         o.WriteRow(Group::Main, 0);
         o.WriteRow(Group::Main, 1);
       },
       {{"00", std::nullopt}, {"01", std::nullopt}}},
      {"Load All",
       {},
       [](Operations& o) { o.LoadAll(); },
       {{"00", 0x0020}, {"0F", 0x0000}, {"PA0D", 0x403F}, {"PB0A", 0}}},
      {"Load All with a refused write",
       {.faults = {{sim::Fault::Nak, "WC", 1}}},
       [](Operations& o) { o.LoadAll(); },
       {{"00", std::nullopt}}},
      // The calibrations change the mode control, the results and the read-out selects.
      {"Init RF",
       {},
       [](Operations& o) { o.InitRF(); },
       {{"00", 0x0020},
        {"0E", std::nullopt},
        {"0F", std::nullopt},
        {"05", std::nullopt},
        {"PA03", std::nullopt},
        {"PA0A", std::nullopt}}},
  };
  for (const ChipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(c.board);
    c.run(ops);
    for (const RowExpectation& row : c.rows) {
      SCOPED_TRACE(row.id);
      const ChipRow& chip = Chip(row.id);
      ASSERT_EQ(chip.known, row.value.has_value());
      if (!row.value) continue;
      EXPECT_EQ(chip.value, *row.value);
      EXPECT_EQ(chip.knowledge, row.knowledge);
    }
  }
}

// A byte page's read tells what the chip holds: PB09 read as bytes shows every byte;
// PB0E read as a word shows its last two bytes, over the bytes written or alone.
TEST_F(ChipStateTest, AByteStringPageIsWhatItsReadShows) {
  Connect({.flips = {{sim::BitFlip::PageB, 9, 0}, {sim::BitFlip::PageB, 14, 3}}});
  SetText("Text_PagePB9_15", "12");
  SetText("Text_PagePB14_16", "3");
  SetText("Text_PagePB14_8", "2");
  SetText("Text_PagePB14_0", "1");
  ops.WriteRow(Group::PageB, 9);
  ops.WriteRow(Group::PageB, 14);
  // The state has what was sent; the chip flipped a bit of each.
  std::vector<uint8_t> sent(16, 0);
  sent[0] = 0x12;
  EXPECT_EQ(Chip("PB09").bytes, sent);
  EXPECT_EQ(Chip("PB0E").bytes, (std::vector<uint8_t>{3, 2, 1}));

  ops.ReadRow(Group::PageB, 9);
  ops.ReadRow(Group::PageB, 14);
  EXPECT_EQ(Chip("PB09").bytes, board->BytePage(9));
  EXPECT_EQ(Chip("PB09").bytes.back(), 0x01);
  EXPECT_EQ(Chip("PB09").knowledge, ChipKnowledge::AllFields);
  EXPECT_EQ(Chip("PB0E").bytes, board->BytePage(14));
  EXPECT_EQ(Chip("PB0E").bytes, (std::vector<uint8_t>{3, 2, 9}));
  EXPECT_EQ(Chip("PB0E").knowledge, ChipKnowledge::AllFields);
  EXPECT_EQ(ChipValue(*FindRegisterById("PB0E"), Chip("PB0E")), 0x030209);

  // Read alone, after a reset the state saw: only the last two bytes tell.
  ops.ResetChip();
  ops.ReadRow(Group::PageB, 14);
  EXPECT_EQ(Chip("PB0E").knowledge, ChipKnowledge::ReadBack);
  EXPECT_EQ(Chip("PB0E").bytes, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_TRUE(ChipDifferences(*FindRegisterById("PB0E"), 0x990000, Chip("PB0E")).empty());
  EXPECT_EQ(ChipDifferences(*FindRegisterById("PB0E"), 0x000100, Chip("PB0E")).size(), 1u);
}

// A read after a write takes the fields the read shows and keeps the ones only the
// write told; the status bits of the word read go nowhere.
TEST(ChipStateTable, AReadOverAWriteKeepsTheWriteOnlyFields) {
  const RegisterDesc& mode = *FindRegisterById("0F");
  ChipState chip;
  chip.Wrote(mode, 0x8000);  // DFCD, which the chip does not report
  chip.Read(mode, 0x0700);   // FMT set; bits 9 and 10 are the CRCF and FECF flags
  EXPECT_TRUE(chip.Row(mode).known);
  EXPECT_EQ(chip.Row(mode).value, 0x8100);
  EXPECT_EQ(chip.Row(mode).knowledge, ChipKnowledge::AllFields);
  EXPECT_EQ(ChipDifferences(mode, 0x0000, chip.Row(mode)).size(), 2U);  // DFCD and FMT

  // A read alone tells only what it shows.
  chip.Forget(mode);
  chip.Read(mode, 0x8700);
  EXPECT_EQ(chip.Row(mode).knowledge, ChipKnowledge::ReadBack);
  EXPECT_EQ(ChipDifferences(mode, 0x0100, chip.Row(mode)).size(), 0U);
}

// TRER of 0F reads the chip's own TRX state in FIFO mode: a read keeps the TRER written.
TEST(ChipStateTable, AReadOverAWriteKeepsTheTrerWritten) {
  const RegisterDesc& mode = *FindRegisterById("0F");
  const struct {
    const char* name;
    int64_t written;
    uint16_t read;
  } cases[] = {
      {"TRER set, the chip idle", 0x0088, 0x0080},
      {"TRER clear, the chip listening", 0x0080, 0x0088},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChipState chip;
    chip.Wrote(mode, c.written);
    chip.Read(mode, c.read);
    EXPECT_EQ(chip.Row(mode).value, c.written);
    EXPECT_TRUE(ChipDifferences(mode, c.written, chip.Row(mode)).empty());
  }
}

}  // namespace
}  // namespace rfreg::testing
