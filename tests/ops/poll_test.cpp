// SPDX-License-Identifier: GPL-3.0-or-later
// A reading of the status watch is a short poll: what the user asks for while it
// reads waits for its end, then runs, instead of being refused or run inside it.
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class PollTest : public OpsTest {
 protected:
  // The poll's first row read is kept waiting, so that a request arrives during it.
  void ConnectSlowFirstRead() { Connect({.faults = {{sim::Fault::Late, "RC", 1, 15}}}); }

  // Runs a poll, calling `during` once while it waits for the board.
  StatusReading PollWith(const std::function<void()>& during) {
    bool asked = false;
    host.onPump = [&] {
      if (asked) return;
      asked = true;
      EXPECT_TRUE(ops.Gate().Polling());
      during();
    };
    const StatusReading reading = ops.PollStatus();
    host.onPump = nullptr;
    EXPECT_TRUE(asked);
    return reading;
  }

  LinkOpener Opener() {
    return [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(*board);
      if (!link->Open(name)) return nullptr;
      return link;
    };
  }
};

TEST_F(PollTest, BoardRequestsDuringAPollRunWhenItEndsInTheOrderAsked) {
  const std::vector<std::pair<std::string, std::function<void()>>> requests = {
      {"write row", [&] { ops.WriteRow(Group::PageA, 3); }},
      {"read row", [&] { ops.ReadRow(Group::Main, 0x0C); }},
      {"write register", [&] { ops.WriteRegister(4); }},
      {"strobe", [&] { ops.Strobe(1); }},
      {"reset", [&] { ops.ResetChip(); }},
      {"load all", [&] { ops.LoadAll(); }},
      {"load changed", [&] { ops.LoadChanged(); }},
      {"read id", [&] { ops.ReadId(); }},
      {"scan", [&] { ops.AutoScan({"sim"}, Opener()); }},
      {"strobe, then reset",
       [&] {
         ops.Strobe(3);
         ops.ResetTxFifo();
       }},
  };
  ConnectSlowFirstRead();
  ASSERT_TRUE(ops.PollStatus().ok);
  const size_t pollFrames = Frames().size();
  ASSERT_EQ(Frames().front(), "$RC00\r");

  for (const auto& [name, request] : requests) {
    SCOPED_TRACE(name);
    // What the same request sends when it is made right after a poll.
    ConnectSlowFirstRead();
    ASSERT_TRUE(ops.PollStatus().ok);
    request();
    const std::vector<std::string> after = Frames();
    ASSERT_GT(after.size(), pollFrames);
    const std::string logAfter = panel.Log();

    ConnectSlowFirstRead();
    size_t sentWhenAsked = 0;
    size_t waiting = 0;
    const StatusReading reading = PollWith([&] {
      sentWhenAsked = Frames().size();
      request();
      waiting = ops.Gate().Waiting();
    });
    EXPECT_TRUE(reading.ok);
    EXPECT_EQ(reading.values.size(), 70u);
    EXPECT_LT(sentWhenAsked, pollFrames);
    EXPECT_GE(waiting, 1u);
    // Nothing of the request went out inside the reading: all of it follows the poll.
    EXPECT_EQ(Frames(), after);
    EXPECT_EQ(panel.Log(), logAfter);
    EXPECT_EQ(ops.Refusals(), 0);
    EXPECT_EQ(ops.Gate().Waiting(), 0u);
    ASSERT_GE(host.events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + 3),
              (std::vector<std::string>{"poll 1", "poll 0", "busy 1"}));
    EXPECT_EQ(host.events.back(), "busy 0");
  }
}

// The poll puts the settings back as it found them: an edit made while it reads would
// be lost if it were applied at once.
TEST_F(PollTest, FieldEditDuringAPollIsAppliedAtItsEndAndKeptByTheNext) {
  ConnectSlowFirstRead();
  const int id = Id("Check_PLL4_15");
  int32_t duringPoll = 0;
  const StatusReading reading = PollWith([&] {
    EXPECT_TRUE(ops.UserEdit([id](Panel& p) { p.SetChecked(id, true); }));
    duringPoll = panel.image.MainReg[4];
  });
  EXPECT_TRUE(reading.ok);
  EXPECT_EQ(duringPoll, 0x0620);
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);
  EXPECT_TRUE(panel.At(id).checked);
  EXPECT_EQ(panel.RegListValue[4], "8620");
  EXPECT_EQ(panel.ConfigDirty, -1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"poll 1", "poll 0"}));

  ASSERT_TRUE(ops.PollStatus().ok);
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);
  EXPECT_TRUE(panel.At(id).checked);
  EXPECT_EQ(panel.ConfigDirty, -1);
  EXPECT_EQ(ops.Refusals(), 0);
}

TEST_F(PollTest, StoppedPollEndsAfterTheRegisterItReadsAndTheNextIsWhole) {
  ConnectSlowFirstRead();
  panel.SetStatus("Strobe command Completed");
  const StatusReading stopped = PollWith([&] { ops.StopPoll(); });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(Frames(), Cr({"$RC00"}));
  ASSERT_FALSE(stopped.values.empty());
  EXPECT_EQ(stopped.values[0].label, "CSC[2:0]");
  for (const StatusValue& v : stopped.values) EXPECT_EQ(v.registerId, "00");
  // A stop is no failure: no lost board, no failed register, the status as it was.
  EXPECT_FALSE(stopped.boardLost);
  EXPECT_EQ(stopped.failedRegister, "");
  EXPECT_EQ(panel.Status(), "Strobe command Completed");

  const StatusReading next = ops.PollStatus();
  EXPECT_TRUE(next.ok);
  EXPECT_FALSE(next.stopped);
  EXPECT_EQ(next.values.size(), 70u);
  EXPECT_EQ(panel.Status(), "Strobe command Completed");
}

// A poll that fails names the failure in the status, as the read list does.
TEST_F(PollTest, FailedPollTellsItInTheStatus) {
  Connect({.faults = {{sim::Fault::Silent, "RC", 2, 0}}});
  panel.SetStatus("Strobe command Completed");
  const StatusReading reading = ops.PollStatus();
  EXPECT_FALSE(reading.ok);
  EXPECT_FALSE(reading.stopped);
  EXPECT_EQ(reading.failedRegister, "03");
  EXPECT_EQ(WatchStopText(reading), "Watching stopped: reading 03 failed");
  EXPECT_EQ(panel.Status(), "Read Control Register Fail");
}

// While a real operation runs, a poll is refused like any other request, and nothing
// waits for it.
TEST_F(PollTest, PollDuringAnOperationIsRefused) {
  Connect({.faults = {{sim::Fault::Late, "WS", 0, 15}}});
  StatusReading reading;
  bool tried = false;
  host.onPump = [&] {
    if (tried) return;
    tried = true;
    reading = ops.PollStatus();
    EXPECT_FALSE(ops.AfterPoll([] { ADD_FAILURE() << "kept for a poll that is not running"; }));
  };
  ops.Strobe(2);
  host.onPump = nullptr;
  ASSERT_TRUE(tried);
  EXPECT_FALSE(reading.ok);
  EXPECT_EQ(Frames(), Cr({"$WS02"}));
  EXPECT_EQ(ops.Refusals(), 1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"busy 1", "busy 0"}));
}

}  // namespace
}  // namespace rfreg::testing
