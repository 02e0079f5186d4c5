// SPDX-License-Identifier: GPL-3.0-or-later
// A page select the board did not take: the page's own write or read would reach
// the page selected before, so it is not sent, and the row fails.
#include <algorithm>
#include <string>
#include <vector>

#include "expected_frames.h"
#include "model/fields.h"
#include "ops_fixture.h"
#include "sim/options.h"

namespace rfreg::testing {
namespace {

sim::Options WithFault(const char* fault) {
  std::string error;
  sim::Options options;
  options.faults = {*sim::ParseFault(fault, error)};
  return options;
}

class PageSelectTest : public OpsTest {
 protected:
  // The image's value of a 16-bit page, also what the chip should never get elsewhere.
  void SetPage(Group group, int page, int32_t value) {
    panel.SetCell(group, page, value);
  }
};

struct RowCase {
  const char* name;
  const char* fault;
  bool write;  // a write of the row, else a read
  Group group;
  int row;
  std::vector<std::string> frames;
  std::string log;
  std::string status;
  bool pageKept = false;  // the select went through: the image keeps the page
};

TEST_F(PageSelectTest, ARowIsNotWrittenOrReadThroughARefusedSelect) {
  const std::vector<RowCase> cases = {
      {"write PA03", "nak:WC:1", true, Group::PageA, 3, {"$WC073000"},
       " > Load to Address Page A(3)   0x1234h\r\n ... Fail: page select not acknowledged\r\n",
       "Write Control Register Fail..."},
      {"write PB03", "nak:WC:1", true, Group::PageB, 3, {"$WC070180"},
       " > Load to Address Page B(3)   0x1800h\r\n ... Fail: page select not acknowledged\r\n",
       "Write Control Register Fail..."},
      {"write PB09", "silent:WC:1", true, Group::PageB, 9, {"$WC070480"},
       " > Load to Address B(9)   0x" + std::string(32, '0') +
           "h\r\n ... Fail: page select not acknowledged\r\n",
       "Write Control Register Fail..."},
      {"read PA03", "nak:WC:1", false, Group::PageA, 3, {"$WC073000"},
       "", "Read Control Register Fail"},
      {"read PB03", "silent:WC:1", false, Group::PageB, 3, {"$WC070180"}, "",
       "Read Control Register Fail"},
      {"read PB09", "nak:WC:1", false, Group::PageB, 9, {"$WC070480"},
       "", "Read Control Register Fail"},
      // The select went through but the bytes were refused: nothing is shown as read.
      {"read PB09, bytes refused", "nak:RB", false, Group::PageB, 9, {"$WC070480", "$RB0910"}, "",
       "Read Control Register Fail", true},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(WithFault(c.fault));
    SetPage(Group::PageA, 3, 0x1234);
    const auto image = panel.image.MainReg;
    const uint16_t pageA0 = board->PageA(0), pageB0 = board->PageB(0);
    if (c.write) {
      ops.WriteRow(c.group, c.row);
    } else {
      ops.ReadRow(c.group, c.row);
    }
    EXPECT_EQ(Frames(), Cr(c.frames));
    EXPECT_EQ(panel.Log(), c.log);
    EXPECT_EQ(panel.Status(), c.status);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    // The page the chip had selected got nothing, and the image is as it was.
    EXPECT_EQ(board->PageA(0), pageA0);
    EXPECT_EQ(board->PageB(0), pageB0);
    if (!c.pageKept) {
      EXPECT_EQ(panel.image.MainReg, image);
    }
  }
}

struct LoadAllCase {
  const char* name;
  const char* fault;  // refuses one page select
  std::string select;
  std::string pageWrite;  // the frame that must not follow it
  std::string firstFailed;
  Group group;
  int pageBefore;  // selected on the chip, so the skipped write would have landed here
};

TEST_F(PageSelectTest, LoadAllSkipsThePageOfARefusedSelect) {
  const std::vector<LoadAllCase> cases = {
      {"Page A 7", "nak:WC:23", "$WC077000", "$WC081234", "PA07", Group::PageA, 6},
      {"Page B 3", "silent:WC:47", "$WC070180", "$WC091800", "PB03", Group::PageB, 2},
      {"Page B 9, a byte page", "nak:WC:59", "$WC070480", "$WB0910" + std::string(32, '0'),
       "PB09", Group::PageB, 8},
  };
  for (const LoadAllCase& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(WithFault(c.fault));
    SetPage(Group::PageA, 7, 0x1234);
    std::vector<std::string> expected = kLoadAllStartupFrames;
    expected[23] = "$WC081234";  // Page A 7's value
    const auto select = std::find(expected.begin(), expected.end(), c.select);
    ASSERT_NE(select, expected.end());
    ASSERT_EQ(*(select + 1), c.pageWrite);
    expected.erase(select + 1);

    ops.LoadAll();
    EXPECT_EQ(Frames(), Cr(expected));
    EXPECT_EQ(ops.LastLoadAll().written, 51);
    EXPECT_EQ(ops.LastLoadAll().failed, 1);
    EXPECT_EQ(ops.LastLoadAll().firstFailed, c.firstFailed);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    // The page before still holds its own value (0 at start-up), not the skipped one's.
    EXPECT_EQ(c.group == Group::PageA ? board->PageA(c.pageBefore) : board->PageB(c.pageBefore),
              0);
  }
}

}  // namespace
}  // namespace rfreg::testing
