// SPDX-License-Identifier: GPL-3.0-or-later
// Replies that belong to no command: a repeated reply, a very late one and a
// flooding board end the operation as failed and never pass as another
// command's reply.
#include <functional>
#include <string>
#include <vector>

#include "expected_frames.h"
#include "ops_fixture.h"
#include "sim/options.h"

namespace rfreg::testing {
namespace {

sim::Options WithFaults(const std::vector<std::string>& faults) {
  sim::Options options;
  for (const std::string& f : faults) {
    std::string error;
    options.faults.push_back(*sim::ParseFault(f, error));
  }
  return options;
}

class StrayReplyTest : public OpsTest {};

// Whatever the timing (taken as the next reply, found by the flush before the next
// frame or by the check at the end), a repeated reply fails the operation.
TEST_F(StrayReplyTest, ARepeatedReplyFailsTheOperation) {
  struct Case {
    const char* name;
    const char* fault;
    std::function<void(Operations&)> run;
    std::string completed;  // the status of a success, which must not stand
  };
  const std::vector<Case> cases = {
      {"RX FIFO read", "dup=2:F", [](Operations& o) { o.ReadRxFifo(); }, "Read RX FIFO Completed"},
      {"Load All", "dup=2:WC", [](Operations& o) { o.LoadAll(); }, ""},
      {"register read", "dup=2:RC", [](Operations& o) { o.ReadRow(Group::Main, 3); },
       "Read Register Completed"},
      {"status read", "dup=2:RC", [](Operations& o) { (void)o.ReadStatus(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(WithFaults({c.fault}));
    c.run(ops);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    EXPECT_NE(panel.Status(), c.completed);
  }
}

// Faults whose timing is far from every bound: exact outcomes, and the frames the
// chip got.
TEST_F(StrayReplyTest, LoadAllNamesTheRegistersThatFailed) {
  const size_t kAllFrames = kLoadAllStartupFrames.size();
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    Operations::LoadAllOutcome outcome;
    size_t frames;  // the chip got this many
    std::string trouble;
    std::string summary;  // the log's summary line; every failed register named
    std::string status;   // without line trouble
  };
  const std::vector<Case> cases = {
      // The ack of write 5 comes 110 ms after its frame; write 6 gets no answer.
      {"very late ack, then silence",
       {"late=110:WC:5", "silent:WC:6"},
       {50, 2, "04", false, {"04", "05"}},
       kAllFrames,
       "",
       "Load All: 50 written, 2 failed, first failed: 04, also failed: 05",
       "Load All Fail: 2 of 52 registers not written: 04, 05"},
      {"a NAK, silence and a late ack",
       {"nak:WC:20", "silent:WC:30", "late=140:WC:40"},
       {49, 3, "PA05", false, {"PA05", "PA0A", "PA0F"}},
       kAllFrames,
       "",
       "Load All: 49 written, 3 failed, first failed: PA05, also failed: PA0A, PA0F",
       "Load All Fail: 3 of 52 registers not written: PA05, PA0A, PA0F"},
      // Two drains give up: nothing more is sent.
      {"flood",
       {"flood=2000:WC:5"},
       {4, 2, "04", false, {"04", "05"}},
       5,
       "the board does not stop sending: stopped after $WC040620",
       "Load All: 4 written, 2 failed, first failed: 04, also failed: 05",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(WithFaults(c.faults));
    ops.LoadAll();
    const auto& o = ops.LastLoadAll();
    EXPECT_EQ(o.written, c.outcome.written);
    EXPECT_EQ(o.failed, c.outcome.failed);
    EXPECT_EQ(o.firstFailed, c.outcome.firstFailed);
    EXPECT_EQ(o.failedIds, c.outcome.failedIds);
    EXPECT_EQ(Frames().size(), c.frames);
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    if (c.trouble.empty()) {
      EXPECT_TRUE(panel.Log().ends_with(c.summary + "\r\n")) << panel.Log();
      EXPECT_EQ(panel.Status(), c.status);
    } else {
      EXPECT_TRUE(panel.Log().ends_with(c.summary + "\r\n" + c.trouble + "\r\n")) << panel.Log();
      EXPECT_EQ(panel.Status(), c.trouble);
    }
  }
}

}  // namespace
}  // namespace rfreg::testing
