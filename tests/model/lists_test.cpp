// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "panel_fixture.h"

namespace rfreg {
namespace {

using Lists = DefaultsPanel;

// Row 4 of list 2 is selected first, so the checks below show that a rebuild of main row 5
// replaces that selection. The value text "0009" shows up in the row as 0x0009.
TEST_F(Lists, RebuildingAMainRowSelectsItAndBringsItsFrameToTheFront) {
  panel.SelectListRow(2, 4);
  // This copy of list 0 is taken before the rebuild, so every row except 5 can be checked as
  // unchanged.
  const std::vector<std::string> before = panel.List(0).rows;
  panel.SetRowValueText(5, "0009");
  EXPECT_EQ(panel.List(0).rows[5], "[05] PLL V\t0x0009");
  for (size_t r = 0; r < before.size(); ++r) {
    if (r == 5) continue;
    EXPECT_EQ(panel.List(0).rows[r], before[r]) << r;
  }
  // Frame 0 comes to the front and its tab and selected row follow the rebuilt slot, 5.
  EXPECT_EQ(panel.Sel().visibleFrames, 0);
  EXPECT_EQ(panel.Sel().frameTab[0], 5);
  EXPECT_EQ(panel.Sel().selectedRow[0], 5);
}

// Main rows 8 and 9 open the page lists: row 8 sets listTab and visibleFrames to 1, and row 9 sets
// both to 2. Each page list starts at its row and tab 0.
TEST_F(Lists, PageWindowRowsSwitchToThePageLists) {
  panel.SelectListRow(0, 8);
  EXPECT_EQ(panel.Sel().listTab, 1);
  EXPECT_EQ(panel.Sel().visibleFrames, 1);
  EXPECT_EQ(panel.Sel().selectedRow[1], 0);
  EXPECT_EQ(panel.Sel().frameTab[1], 0);

  panel.SelectListRow(0, 9);
  EXPECT_EQ(panel.Sel().listTab, 2);
  EXPECT_EQ(panel.Sel().visibleFrames, 2);
  EXPECT_EQ(panel.Sel().frameTab[2], 0);
}

// Selecting row 7 of list 1 moves frame 1 to tab 7, while selectedRow[0] stays at the 3 chosen in
// the main list.
TEST_F(Lists, PageRowsShowTheirFrameWithoutTouchingTheMainSelection) {
  panel.SelectListRow(0, 3);
  panel.SelectListRow(1, 7);
  EXPECT_EQ(panel.Sel().visibleFrames, 1);
  EXPECT_EQ(panel.Sel().frameTab[1], 7);
  EXPECT_EQ(panel.Sel().selectedRow[0], 3);
  panel.SetRowValueText(47, "0001");  // a Page B rebuild does not change the frame in front
  EXPECT_EQ(panel.Sel().visibleFrames, 1);
}

TEST_F(Lists, SlotsOutsideTheGroupsChangeNothing) {
  // The dirty flag is cleared first, so any refresh that marked a change would leave ConfigDirty
  // non-zero.
  panel.MarkUnchanged();
  const auto rows0 = panel.List(0).rows;
  const auto rows1 = panel.List(1).rows;
  // The slots include -1, so an out-of-range slot must also be ignored rather than rejected.
  for (int slot : {17, 36, 19, 39, 61, -1}) panel.RefreshRegRow(slot);
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_EQ(panel.List(0).rows, rows0);
  EXPECT_EQ(panel.List(1).rows, rows1);
}

TEST_F(Lists, UnknownControlNameIsAnErrorThatNamesIt) {
  // Find reports an unknown name as -1, while Id and Get throw out_of_range with the name in the
  // message.
  EXPECT_EQ(panel.Find("Text_Nothing_0"), -1);
  for (const auto& lookup : std::vector<std::function<void()>>{
           [&] { panel.Id("Text_Nothing_0"); }, [&] { panel.Get("Text_Nothing_0"); }}) {
    try {
      lookup();
      // This line is reached only when the lookup returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "unknown control Text_Nothing_0");
    }
  }
  // FieldOf throws logic_error for the RF_freq_0 control, but gives the field label for Text_SDR.
  EXPECT_THROW(FieldOf(panel.Get("RF_freq_0")), std::logic_error);
  EXPECT_EQ(FieldOf(panel.Get("Text_SDR")).label, "SDR[6:0] - Data rate divider");
}

// Every change of the image and of the dirty flag is told to the observers.
TEST_F(Lists, StateChangesGoThroughNotifyingOperations) {
  // Each notification is stored as text, so the whole sequence can be compared in order against
  // one vector.
  struct Recorder : PanelObserver {
    std::vector<std::string> seen;
    void CellChanged(Group g, int index) override {
      seen.push_back("cell " + std::to_string(static_cast<int>(g)) + "/" + std::to_string(index));
    }
    void DirtyChanged() override { seen.push_back("dirty"); }
    void RowChanged(int slot) override { seen.push_back("row " + std::to_string(slot)); }
  } recorder;
  panel.AddObserver(&recorder);
  panel.MarkUnchanged();
  panel.SetCell(Group::PageB, 31, -7);  // a file cell without a register
  panel.StoreRegister(*FindRegister(Group::PageA, 2), 0x1234);
  panel.RemoveObserver(&recorder);
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"dirty", "cell 2/31", "cell 1/2", "row 22", "dirty"}));
  EXPECT_EQ(panel.image.PageBReg[31], -7);
  EXPECT_EQ(panel.List(1).rows[2], "[PA02] WOR II\t0x1234");
  // After changes the flag is -1, while MarkUnchanged sets it to 0.
  EXPECT_EQ(panel.ConfigDirty, -1);
  // Index 31 is accepted for PageB above but rejected for Main, so the valid range depends on the
  // group. A negative index is always rejected.
  EXPECT_THROW(panel.SetCell(Group::Main, 31, 1), std::out_of_range);
  EXPECT_THROW(panel.SetCell(Group::PageA, -1, 1), std::out_of_range);
}

TEST_F(Lists, PutBackRestoresAtTheEndUnlessKept) {
  const RegisterDesc& select = *FindRegister(Group::Main, 7);
  const RegisterDesc& window = *FindRegister(Group::Main, 8);
  panel.SetRegister(select, 0x1111);
  panel.SetRegister(window, 0x2222);
  {
    // PutBack saves the listed registers in the order given and writes them back when it leaves
    // scope.
    const PutBack putBack(panel, {&select, &window});
    EXPECT_EQ(putBack.Saved(), (std::vector<int32_t>{0x1111, 0x2222}));
    panel.SetRegister(select, 0x3333);
    panel.SetRegister(window, 0x4444);
  }
  EXPECT_EQ(Main(7), 0x1111);
  EXPECT_EQ(Main(8), 0x2222);
  {
    PutBack putBack(panel, {&select});
    panel.SetRegister(select, 0x5555);
    // After Keep, leaving the scope leaves 0x5555 in place.
    putBack.Keep();
  }
  EXPECT_EQ(Main(7), 0x5555);
  {
    PutBack putBack(panel, {&select});
    panel.SetRegister(select, 0x6666);
    // Restore writes back 0x5555, the value saved at construction, straight away.
    putBack.Restore();
    EXPECT_EQ(Main(7), 0x5555);
    panel.SetRegister(select, 0x7777);  // after Restore, the end of the scope changes nothing
  }
  EXPECT_EQ(Main(7), 0x7777);
}

TEST_F(Lists, LogInsertionPointFollowsWholeTextReplacement) {
  // Each InsertLog lands just after the previous insert, so "a" and "b" come before "old". After
  // AppendLog, the next insert goes back to the very start.
  panel.SetLogText("old\r\n");
  panel.InsertLog("a\r\n");
  panel.InsertLog("b\r\n");
  EXPECT_EQ(panel.Log(), "a\r\nb\r\nold\r\n");
  panel.AppendLog("c\r\n");
  panel.InsertLog("d\r\n");
  EXPECT_EQ(panel.Log(), "d\r\na\r\nb\r\nold\r\nc\r\n");
}

}  // namespace
}  // namespace rfreg
