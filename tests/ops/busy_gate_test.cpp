#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class BusyGateTest : public OpsTest {};

// Every entry point the window offers, as a second request arriving through the pump.
std::vector<std::pair<std::string, std::function<void(Operations&)>>> EntryPoints() {
  return {
      {"write row", [](Operations& o) { o.WriteRow(0, 0); }},
      {"read row", [](Operations& o) { o.ReadRow(0, 0); }},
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
  };
}

TEST_F(BusyGateTest, RequestArrivingWhileACommandWaitsIsRefused) {
  for (const auto& [name, second] : EntryPoints()) {
    SCOPED_TRACE(name);
    sim::Options o;
    o.faults = {{sim::Fault::Late, "WS", 0, 15}};  // keeps the strobe waiting
    Connect(o);
    int tried = 0;
    std::vector<bool> busyWhenTried;
    host.onPump = [&, &second = second] {
      if (tried++ > 0) return;
      busyWhenTried.push_back(ops.Busy());
      second(ops);
    };
    const int refusalsBefore = ops.Refusals();
    ops.Strobe(2);
    host.onPump = nullptr;

    ASSERT_GT(tried, 0);
    EXPECT_EQ(busyWhenTried, std::vector<bool>{true});
    EXPECT_EQ(ops.Refusals(), refusalsBefore + 1);
    EXPECT_EQ(Frames(), Cr({"$WS02"}));  // nothing else went out, not even later
    EXPECT_EQ(panel.Status(), "Strobe command Completed");
    EXPECT_EQ(panel.Log(), " > Strobe Command...\r\n ... Ok\r\n");
    EXPECT_TRUE(ops.link().DeviceFound);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(host.events, (std::vector<std::string>{"busy 1", "busy 0"}));
    EXPECT_FALSE(ops.Busy());
  }
}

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
