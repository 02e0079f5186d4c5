// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class BusyGateTest : public OpsTest {};

// Every entry point the window offers, as a second request arriving through the pump.
std::vector<std::pair<std::string, std::function<void(Operations&)>>> EntryPoints() {
  return {
      {"write row", [](Operations& o) { o.WriteRow(Group::Main, 0); }},
      {"read row", [](Operations& o) { o.ReadRow(Group::Main, 0); }},
      {"write register", [](Operations& o) { o.WriteRegister(0); }},
      {"strobe", [](Operations& o) { o.Strobe(1); }},
      {"reset", [](Operations& o) { o.ResetChip(); }},
      {"tfr", [](Operations& o) { o.ResetTxFifo(); }},
      {"rfr", [](Operations& o) { o.ResetRxFifo(); }},
      {"load all", [](Operations& o) { o.LoadAll(); }},
      {"init rf", [](Operations& o) { o.InitRF(); }},
      {"write id", [](Operations& o) { o.WriteId(); }},
      {"read id", [](Operations& o) { o.ReadId(); }},
      {"write fifo", [](Operations& o) { o.WriteTxFifo(); }},
      {"read fifo", [](Operations& o) { o.ReadRxFifo(); }},
      {"load fifo file", [](Operations& o) { o.LoadFifoFileDialog(); }},
      {"scan", [](Operations& o) { o.AutoScan({"x"}, nullptr); }},
      {"field edit",
       [](Operations& o) {
         // A refused edit returns false; this one always arrives while the strobe is still
         // waiting.
         const bool done = o.UserEdit([](Panel& p) { p.SetChecked(p.Id("Check_PLL4_15"), true); });
         EXPECT_FALSE(done);
       }},
  };
}

TEST_F(BusyGateTest, RequestArrivingWhileACommandWaitsIsRefused) {
  for (const auto& [name, second] : EntryPoints()) {
    SCOPED_TRACE(name);
    sim::Options o;
    // The late WS answer keeps Strobe(2) waiting long enough for the pump to run the second
    // request.
    o.faults = {{sim::Fault::Late, "WS", 0, 15}};  // keeps the strobe waiting
    Connect(o);
    int tried = 0;
    std::vector<bool> busyWhenTried;
    // An init-capture binds the structured binding second, which a plain capture could not name
    // before C++20.
    host.onPump = [&, &second = second] {
      // Only the first pump runs the second request; any later pumps return at once.
      if (tried++ > 0) return;
      busyWhenTried.push_back(ops.Busy());
      second(ops);
    };
    const int refusalsBefore = ops.Refusals();
    ops.Strobe(2);
    // The hook captures locals of this iteration, so it is cleared before they go out of scope.
    host.onPump = nullptr;

    ASSERT_GT(tried, 0);
    EXPECT_EQ(busyWhenTried, std::vector<bool>{true});
    // Exactly one refusal is counted, and the strobe itself still completes with its own status
    // and log.
    EXPECT_EQ(ops.Refusals(), refusalsBefore + 1);
    EXPECT_EQ(Frames(), Cr({"$WS02"}));  // nothing else went out, not even later
    EXPECT_EQ(panel.Status(), "Strobe command Completed");
    EXPECT_EQ(panel.Log(), " > Strobe Command...\r\n ... Ok\r\n");
    EXPECT_TRUE(ops.link().DeviceFound);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.dialogs.empty());
    // Busy is raised once and dropped once, so the refused request raises no busy state of its
    // own.
    EXPECT_EQ(host.events, (std::vector<std::string>{"busy 1", "busy 0"}));
    EXPECT_FALSE(ops.Busy());
  }
}

// One answer for every request while an operation runs, and again after it.
TEST_F(BusyGateTest, GateAnswersForEveryRequestAndCommand) {
  // The late WF answer holds WriteTxFifo open while the pump asks the gate.
  Connect({.faults = {{sim::Fault::Late, "WF", 0, 15}}});
  const std::vector<Request> requests = {Request::Open, Request::Save, Request::Exit,
                                         Request::FieldEdit, Request::ListClick};
  const Command& write = CommandOfButton("Cmd_WritetoFIFO");
  const Command& read = CommandOfButton("Cmd_ReadFromFIFO");
  std::vector<std::string> during;
  host.onPump = [&] {
    if (!during.empty()) return;
    // Only the first pump is recorded, as "1" for allowed and "0" for refused, over every request
    // and then every command.
    for (Request r : requests) during.push_back(ops.Gate().Allows(r) ? "1" : "0");
    for (const Command& c : Commands()) during.push_back(ops.Gate().Allows(c) ? "1" : "0");
  };
  ops.WriteTxFifo();
  host.onPump = nullptr;
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(std::count(during.begin(), during.end(), "1"), 0);
  // Once the operation has ended, every request and command must be allowed again.
  for (Request r : requests) EXPECT_TRUE(ops.Gate().Allows(r));
  for (const Command& c : Commands()) EXPECT_TRUE(ops.Gate().Allows(c)) << c.cli;
  EXPECT_TRUE(ops.Gate().Allows(write));
  EXPECT_TRUE(ops.Gate().Allows(read));
}

// While LoadAll waits on a late WC answer, the edit of bit 15 of main register 4 is refused. The
// box stays unchecked, the register stays 0x0620 and nothing is marked dirty. Afterwards the same
// edit gives 0x0620 | 0x8000 = 0x8620.
TEST_F(BusyGateTest, FieldEditDuringLoadAllIsRefusedAndNothingIsLost) {
  Connect({.faults = {{sim::Fault::Late, "WC", 0, 15}}});
  const int id = Id("Check_PLL4_15");
  bool tried = false;
  host.onPump = [&] {
    if (tried) return;
    tried = true;
    EXPECT_FALSE(ops.UserEdit([id](Panel& p) { p.SetChecked(id, true); }));
  };
  ops.LoadAll();
  host.onPump = nullptr;
  ASSERT_TRUE(tried);
  EXPECT_FALSE(panel.At(id).checked);
  EXPECT_EQ(panel.image.MainReg[4], 0x0620);
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_EQ(ops.Refusals(), 1);
  // Once it has ended, the same edit goes through.
  EXPECT_TRUE(ops.UserEdit([id](Panel& p) { p.SetChecked(id, true); }));
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);
}

// InitRF runs nested steps that pass the gate themselves. None of them may count as a refusal, and
// busy must rise once at the start and fall once at the end.
TEST_F(BusyGateTest, NestedStepsOfInitRfDoNotRefuseThemselves) {
  Connect();
  SetText("RF_freq_0", "433.2");
  ops.InitRF();
  EXPECT_EQ(ops.Refusals(), 0);
  EXPECT_EQ(host.events.front(), "busy 1");
  EXPECT_EQ(host.events.back(), "busy 0");
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "busy 1"), 1);
}

}  // namespace
}  // namespace rfreg::testing
