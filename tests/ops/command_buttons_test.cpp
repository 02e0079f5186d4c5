// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class CommandButtonsTest : public OpsTest {};

// One button's expected behaviour: the press action, the frame it sends, the status text on
// success and on refusal, and the log line that precedes " ... Ok".
struct ButtonCase {
  std::function<void(Operations&)> press;
  std::string frame;
  std::string done;
  std::string fail;
  std::string logLine;
  std::string command;  // as the board's fault injection names it
};

// Builds eleven cases: eight strobes whose frames are "$WS0" plus the strobe number (i = 3 gives
// "$WS03"), then chip reset "$S0" and the Tx and Rx FIFO pointer resets "$S1" and "$S2".
std::vector<ButtonCase> Buttons() {
  std::vector<ButtonCase> cases;
  // Each lambda captures i by value, so it keeps its own strobe number after the loop moves on.
  for (int i = 0; i < 8; ++i) {
    cases.push_back({[i](Operations& o) { o.Strobe(i); }, "$WS0" + std::to_string(i),
                     "Strobe command Completed", "Strobe command Fail", " > Strobe Command...",
                     "WS"});
  }
  cases.push_back({[](Operations& o) { o.ResetChip(); }, "$S0", "Reset Radio Completed",
                   "Reset Radio Fail", " > Reset RF...", "S0"});
  cases.push_back({[](Operations& o) { o.ResetTxFifo(); }, "$S1", "Tx FIFO Reset Pointer Completed",
                   "Tx FIFO Reset Pointer Fail", " > Tx FIFO Reset Pointer", "S1"});
  cases.push_back({[](Operations& o) { o.ResetRxFifo(); }, "$S2", "Rx FIFO Reset Pointer Completed",
                   "Rx FIFO Reset Pointer Fail", " > Rx FIFO Reset Pointer", "S2"});
  return cases;
}

TEST_F(CommandButtonsTest, EachButtonSendsItsFrameAndReports) {
  for (const ButtonCase& c : Buttons()) {
    SCOPED_TRACE(c.frame);
    // Connect runs for every case, because the frame check below expects exactly this press's
    // single frame and nothing left over from the previous case.
    Connect();
    // Seeding the log with "old" shows that a command replaces the log instead of appending to it.
    panel.SetLogText("old");
    c.press(ops);
    EXPECT_EQ(Frames(), Cr({c.frame}));
    EXPECT_EQ(panel.Status(), c.done);
    EXPECT_EQ(panel.Log(), c.logLine + "\r\n ... Ok\r\n");
  }
}

// Every case, including all eight strobes that share the fault name "WS", must leave its failure
// text, an emptied log (not "old") and a Failed result when the board refuses.
TEST_F(CommandButtonsTest, RefusedCommandLeavesAnEmptyLogAndTheFailureText) {
  for (const ButtonCase& c : Buttons()) {
    SCOPED_TRACE(c.frame);
    Connect({.faults = {{sim::Fault::Nak, c.command}}});
    panel.SetLogText("old");
    c.press(ops);
    EXPECT_EQ(panel.Status(), c.fail);
    EXPECT_EQ(panel.Log(), "");
    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
  }
}

TEST_F(CommandButtonsTest, RunCarriesOutEachRowAsTheTableSays) {
  Connect();
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.caption.empty() ? c.cli : c.caption);
    // For every row, CommandOf on its id returns that very row, not a copy.
    EXPECT_EQ(&CommandOf(c.id), &c);
    // Frames, events and the dialog count are reset or recorded per row, so each check sees only
    // what this Run did.
    ForgetFrames();
    host.events.clear();
    const size_t dialogs = host.dialogs.size();
    ops.Run(c);
    // The row ran inside the busy gate when the first event is "busy 1" and the last is "busy 0".
    const bool busy = host.events.size() >= 2 && host.events.front() == "busy 1" &&
                      host.events.back() == "busy 0";
    if (c.frame == nullptr && c.operation == nullptr) {
      // The front end supplies what these need: Run alone does nothing.
      EXPECT_TRUE(Frames().empty());
      EXPECT_TRUE(host.events.empty());
    } else if (!c.board) {
      // The file dialog holds no gate and sends nothing.
      EXPECT_EQ(host.dialogs.size(), dialogs + 1);
      EXPECT_TRUE(host.events.empty());
      EXPECT_TRUE(Frames().empty());
    } else {
      EXPECT_TRUE(busy);
      EXPECT_FALSE(Frames().empty());
      if (c.frame != nullptr) {
        EXPECT_EQ(Frames().size(), 1u);
      }
    }
  }
  // Strobe 2 maps to the Standby row; 8 is beyond the eight strobes 0 to 7 and gives nullptr.
  EXPECT_EQ(StrobeCommand(2), &CommandOf(CommandId::Standby));
  EXPECT_EQ(StrobeCommand(8), nullptr);
}

TEST_F(CommandButtonsTest, StrobeShowsTheResetRunningTextWhileItWaits) {
  std::vector<std::string> statuses;
  Connect({.faults = {{sim::Fault::Late, "WS", 0, 20}}});
  // Each pump while the late reply is awaited records the status, so the text shown during the
  // wait can be checked apart from the final one.
  host.onPump = [&] { statuses.push_back(panel.Status()); };
  ops.Strobe(7);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Reset Radio...");
  EXPECT_EQ(panel.Status(), "Strobe command Completed");
}

}  // namespace
}  // namespace rfreg::testing
