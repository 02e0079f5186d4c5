#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "panel_fixture.h"

namespace rfreg {
namespace {

using Lists = DefaultsPanel;

TEST_F(Lists, RebuildingAMainRowSelectsItAndBringsItsFrameToTheFront) {
  panel.SelectListRow(2, 4);
  const std::vector<std::string> before = panel.List(0).rows;
  panel.RegListValue[5] = "0009";
  panel.RefreshRegRow(5);
  EXPECT_EQ(panel.List(0).rows[5], "[05] PLL V\t0x0009");
  for (size_t r = 0; r < before.size(); ++r) {
    if (r == 5) continue;
    EXPECT_EQ(panel.List(0).rows[r], before[r]) << r;
  }
  EXPECT_EQ(panel.Sel().visibleFrames, 0);
  EXPECT_EQ(panel.Sel().frameTab[0], 5);
  EXPECT_EQ(panel.Sel().selectedRow[0], 5);
}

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

TEST_F(Lists, PageRowsShowTheirFrameWithoutTouchingTheMainSelection) {
  panel.SelectListRow(0, 3);
  panel.SelectListRow(1, 7);
  EXPECT_EQ(panel.Sel().visibleFrames, 1);
  EXPECT_EQ(panel.Sel().frameTab[1], 7);
  EXPECT_EQ(panel.Sel().selectedRow[0], 3);
  panel.RegListValue[47] = "0001";
  panel.RefreshRegRow(47);  // a Page B rebuild does not change the frame in front
  EXPECT_EQ(panel.Sel().visibleFrames, 1);
}

TEST_F(Lists, SlotsOutsideTheGroupsChangeNothing) {
  panel.ConfigDirty = 0;
  const auto rows0 = panel.List(0).rows;
  const auto rows1 = panel.List(1).rows;
  for (int slot : {17, 36, 19, 39, 61, -1}) panel.RefreshRegRow(slot);
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_EQ(panel.List(0).rows, rows0);
  EXPECT_EQ(panel.List(1).rows, rows1);
}

TEST_F(Lists, UnknownControlNameIsAnErrorThatNamesIt) {
  EXPECT_EQ(panel.Find("Text_Nothing_0"), -1);
  for (const auto& lookup : std::vector<std::function<void()>>{
           [&] { panel.Id("Text_Nothing_0"); }, [&] { panel.Get("Text_Nothing_0"); }}) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "unknown control Text_Nothing_0");
    }
  }
  EXPECT_THROW(FieldOf(panel.Get("RF_freq_0")), std::logic_error);
  EXPECT_EQ(FieldOf(panel.Get("Text_SDR")).label, "SDR[6:0] - Data rate divider");
}

TEST_F(Lists, LogInsertionPointFollowsWholeTextReplacement) {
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
