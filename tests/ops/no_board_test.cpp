// SPDX-License-Identifier: GPL-3.0-or-later
// Every board operation before a board was found: the guard box, nothing sent, and
// what each leaves in the log.
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class NoBoardTest : public OpsTest {};

TEST_F(NoBoardTest, EveryOperationShowsTheGuardBoxAndSendsNothing) {
  struct Case {
    const char* what;
    std::function<void(Operations&)> run;
    // The expected log after the run, which starts as "kept": empty when the operation cleared it,
    // "kept" when left alone, and InitRF's line put ahead of "kept".
    std::string log;  // from "kept"
    std::vector<std::string> events;
  };
  // Even a refused operation raises and then drops the busy flag, so this pair is the least any
  // case records; the FIFO cases also turn their button off and back on inside it.
  const std::vector<std::string> busy = {"busy 1", "busy 0"};
  const std::vector<Case> cases = {
      {"reset", [](Operations& o) { o.ResetChip(); }, "", busy},
      {"strobe", [](Operations& o) { o.Strobe(2); }, "", busy},
      {"tfr", [](Operations& o) { o.ResetTxFifo(); }, "", busy},
      {"write row", [](Operations& o) { o.WriteRow(Group::Main, 0); }, "kept", busy},
      {"write a ---- row", [](Operations& o) { o.WriteRow(Group::Main, 8); }, "kept", busy},
      {"read row", [](Operations& o) { o.ReadRow(Group::PageA, 0); }, "kept", busy},
      {"load all", [](Operations& o) { o.LoadAll(); }, "kept", busy},
      {"write id", [](Operations& o) { o.WriteId(); }, "", busy},
      {"read id", [](Operations& o) { o.ReadId(); }, "", busy},
      {"init rf", [](Operations& o) { o.InitRF(); }, "initial RF chip...\r\nkept", busy},
      {"write fifo",
       [](Operations& o) { o.WriteTxFifo(); },
       "",
       {"busy 1", "fifo write 0", "fifo write 1", "busy 0"}},
      {"read fifo",
       [](Operations& o) { o.ReadRxFifo(); },
       "",
       {"busy 1", "fifo read 0", "fifo read 1", "busy 0"}},
  };
  // No Connect call is made, so no board is ever found and each case runs against the same
  // unconnected Operations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Boxes and events are cleared and the log reset before each run, so every expectation sees
    // only that case's effects.
    host.boxes.clear();
    host.events.clear();
    panel.SetLogText("kept");
    c.run(ops);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Invalid COMPort! Aborting...");
    EXPECT_EQ(host.boxes[0].title, "COMPort Error");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(panel.Log(), c.log);
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(ops.LastResult(), OpResult::NoBoard);
  }
}

}  // namespace
}  // namespace rfreg::testing
