// SPDX-License-Identifier: GPL-3.0-or-later
// "Load changed only": Load All's frames for the rows the chip is not known to hold.
#include "ops/load_changed.h"

#include <algorithm>
#include <string>
#include <vector>

#include "expected_frames.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class LoadChangedTest : public OpsTest {
 protected:
  // The registers of the steps "Load changed only" keeps of the image's plan, in order.
  std::vector<std::string> ChangedRows() {
    const std::vector<PlannedWrite> plan = PlanLoadAll(SettingsOf(panel, {}));
    const std::vector<PlannedWrite> changed = PlanChangedOnly(plan, ops.Chip());
    std::vector<std::string> rows;
    for (const auto step : PlanSteps(changed)) {
      const RegisterDesc* reg = step.back().reg;
      rows.push_back(reg == nullptr || RegisterId(*reg).empty() ? "ID" : RegisterId(*reg));
    }
    return rows;
  }
};

TEST_F(LoadChangedTest, WithNothingKnownEveryRowGoes) {
  Connect();
  ops.LoadChanged();
  EXPECT_EQ(Frames(), Cr(kLoadAllStartupFrames));
  // A reset makes every row unknown again.
  ops.ResetChip();
  ForgetFrames();
  ops.LoadChanged();
  EXPECT_EQ(Frames(), Cr(kLoadAllStartupFrames));
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
}

TEST_F(LoadChangedTest, AfterLoadAllOnlyTheEditedRowsGo) {
  Connect();
  ops.LoadAll();
  SetText("Text_SDR", "5");
  SetOption("Combo_FIFO_14", 2);
  ForgetFrames();
  ops.LoadChanged();
  // The chip's page select still holds the last page Load All selected, so it goes
  // too; the ID code is not kept in the chip state and always goes.
  EXPECT_EQ(Frames(), Cr({"$WC000A20", "$WC070000", "$WC07D000", "$WC08803F", "$WI00000000"}));
  EXPECT_EQ(board->Main(0x00), 0x0A20);
  EXPECT_EQ(board->PageA(13), 0x803F);
  EXPECT_EQ(panel.Log(), " > Write ID...\r\n ... Ok\r\nLoad All: 4 written, 0 failed\r\n");

  ForgetFrames();
  ops.LoadChanged();
  EXPECT_EQ(Frames(), Cr({"$WC070000", "$WI00000000"}));
}

TEST_F(LoadChangedTest, ARowKnownOnlyFromAReadGoesWhateverItsReadBackFieldsShow) {
  Connect();
  // 0F as read, never written: its read shows none of DFCD's bits, so the chip may
  // hold anything there, even with the image as it started.
  ops.ReadRow(Group::Main, 0x0F);
  const std::vector<std::string> rows = ChangedRows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "0F"), 1);
}

TEST_F(LoadChangedTest, AfterLoadAllAReadKeepsWhatTheWriteToldAndShowsWhatDiffers) {
  Connect();
  ops.LoadAll();
  ops.ReadRow(Group::Main, 0x00);
  ops.ReadRow(Group::Main, 0x0F);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "ID"}));
  // An edit in a field that reads back (SDR) and in one that does not (0F's DFCD).
  SetText("Text_SDR", "5");
  panel.SetChecked(Id("Check_Mode_15"), true);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"00", "07", "0F", "ID"}));
}

// PB05's bits 15:12 belong to none of its fields (they carry PA0F's MRCT[9:6]), yet
// the image keeps them and Load All writes them: a row whose own fields all match
// still goes when such bits differ.
TEST_F(LoadChangedTest, BitsOfNoFieldGoToo) {
  const RegisterDesc& pb05 = *FindRegisterById("PB05");
  Connect();
  panel.StoreRegister(pb05, 0x33EE);
  ops.LoadAll();
  panel.StoreRegister(pb05, 0x03EE);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "PB05", "ID"}));
  ops.LoadChanged();
  EXPECT_EQ(board->PageB(5), 0x03EE);
}

// A read over a write shows what the chip holds in the bits of no field (PB0D's 15:10
// read back), which the write only claimed.
TEST_F(LoadChangedTest, AReadShowsTheBitsOfNoField) {
  const RegisterDesc& pb0d = *FindRegisterById("PB0D");
  Connect({.flips = {{sim::BitFlip::PageB, 0x0D, 10}}});
  ops.LoadAll();
  ASSERT_EQ(board->PageB(0x0D), (RegisterCell(panel.image, pb0d) ^ 0x0400) & 0xFFFF);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "ID"}));
  ops.ReadRow(Group::PageB, 0x0D);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "PB0D", "ID"}));
}

// A byte page's read shows what the chip holds: a flipped bit that the write only
// claimed makes PB09 and PB0E go again, a read that shows the bytes written keeps PB0A
// back. Known from a word read alone, PB0E goes whatever the word shows.
TEST_F(LoadChangedTest, AByteStringPageGoesByWhatItsReadShows) {
  Connect({.flips = {{sim::BitFlip::PageB, 9, 0}, {sim::BitFlip::PageB, 14, 3}}});
  ops.LoadAll();
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "ID"}));
  for (const int page : {9, 10, 14}) ops.ReadRow(Group::PageB, page);
  EXPECT_EQ(ChangedRows(), (std::vector<std::string>{"07", "PB09", "PB0E", "ID"}));
  ops.LoadChanged();
  // The chip flips the bits again: it holds what it was given, flipped.
  EXPECT_EQ(board->BytePage(9).back(), 0x01);
  EXPECT_EQ(board->BytePage(14).back(), 0x08);

  ops.ResetChip();
  ops.ReadRow(Group::PageB, 10);
  ops.ReadRow(Group::PageB, 14);
  const std::vector<std::string> rows = ChangedRows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "PB0A"), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "PB0E"), 1);
}

TEST_F(LoadChangedTest, AFailedWriteGoesAgain) {
  Connect({.faults = {{sim::Fault::Nak, "WC", 2}}});
  ops.LoadAll();
  ForgetFrames();
  ops.LoadChanged();
  EXPECT_EQ(Frames(), Cr({"$WC010021", "$WC070000", "$WI00000000"}));
}

}  // namespace
}  // namespace rfreg::testing
