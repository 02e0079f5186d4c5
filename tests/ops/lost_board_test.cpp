// SPDX-License-Identifier: GPL-3.0-or-later
// A board whose port goes away is named as lost; once it is back on the same port,
// the next command opens it again by itself.
#include <memory>
#include <string>
#include <vector>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// A port with a simulated board that can be unplugged and plugged in again, as a
// freshly started board.
class PluggableLink : public SerialLink {
 public:
  std::unique_ptr<sim::Board> board = std::make_unique<sim::Board>();

  void Unplug() { plugged_ = false; }
  void PlugIn() {
    board = std::make_unique<sim::Board>();
    plugged_ = true;
  }

  bool Open(const std::string& name) override {
    name_ = name;
    ++opens;
    if (!plugged_) return false;
    link_ = std::make_unique<SimLink>(*board);
    return link_->Open(name);
  }
  void Close() override {
    if (link_) link_->Close();
  }
  bool IsOpen() const override { return link_ && link_->IsOpen(); }
  std::string Name() const override { return name_; }
  void FlushInput() override {
    if (plugged_) link_->FlushInput();
  }
  bool Write(const Bytes& bytes) override { return plugged_ && link_->Write(bytes); }
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override {
    return plugged_ ? link_->WaitForBytes(n, deadline, pump) : 0;
  }
  Bytes ReadAll() override { return plugged_ ? link_->ReadAll() : Bytes{}; }
  bool HungUp() const override { return !plugged_ || link_->HungUp(); }

  int opens = 0;

 private:
  bool plugged_ = true;
  std::string name_;
  std::unique_ptr<SimLink> link_;
};

class LostBoardTest : public OpsTest {
 protected:
  void ConnectPluggable() {
    ops.AutoScan({"/dev/ttyUSB0"}, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<PluggableLink>();
      if (!link->Open(name)) return nullptr;
      port = link.get();
      return link;
    });
    ASSERT_TRUE(ops.link().DeviceFound);
  }
  std::vector<std::string> BoardFrames() const { return port->board->FramesReceived(); }

  PluggableLink* port = nullptr;
};

TEST_F(LostBoardTest, ALostBoardIsNamedAndFoundAgainOnItsPort) {
  ConnectPluggable();
  EXPECT_EQ(ops.ConnectionText(), "Board: /dev/ttyUSB0");
  const std::string lost = "The board on /dev/ttyUSB0 is lost";
  struct Step {
    const char* name;
    bool plugged;
    std::string status;
    std::string connection;
    OpResult result;
    std::vector<std::string> frames;  // what the board got, counted from its start
    int opens;                        // of the port, the scan's included
  };
  const std::vector<Step> steps = {
      // The first command notices the hang-up and tries the port once more.
      {"unplugged", false, lost, "Board lost: /dev/ttyUSB0", OpResult::Failed,
       {"$T\r", "$D1\r", "$WS02\r"}, 2},
      // Nothing more reached the board that went away.
      {"still unplugged", false, lost, "Board lost: /dev/ttyUSB0", OpResult::Failed,
       {"$T\r", "$D1\r", "$WS02\r"}, 3},
      // A restarted board: greeted as a scan would, then the command goes out.
      {"plugged in again", true, "Strobe command Completed", "Board: /dev/ttyUSB0", OpResult::Ok,
       {"$T\r", "$D1\r", "$WS02\r"}, 4},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.name);
    if (i == 0) {
      ops.Strobe(2);  // a good strobe first
      port->Unplug();
    } else if (s.plugged) {
      port->PlugIn();
    }
    ops.Strobe(2);
    EXPECT_EQ(panel.Status(), s.status);
    EXPECT_EQ(ops.ConnectionText(), s.connection);
    EXPECT_EQ(ops.LastResult(), s.result);
    if (s.result == OpResult::Failed) {
      EXPECT_EQ(panel.Log(), lost + "\r\n");
    }
    if (i > 0) {
      EXPECT_EQ(BoardFrames(), s.frames);
    }
    EXPECT_EQ(port->opens, s.opens);
  }
}

// Read All and Verify on a board gone before their first read: nothing read, and
// neither passes for a success.
TEST_F(LostBoardTest, ReadAllAndVerifyOnALostBoardSayNothingWasRead) {
  ConnectPluggable();
  port->Unplug();
  const std::string lost = "The board on /dev/ttyUSB0 is lost";
  ops.ReadAll();
  EXPECT_FALSE(ops.LastReadAll().Complete());
  EXPECT_EQ(panel.Log(), "Read All stopped: 0 of 25 registers read\r\n" + lost + "\r\n");
  EXPECT_EQ(panel.Status(), lost);
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
  ops.Verify();
  EXPECT_FALSE(ops.LastVerify().Matches());
  EXPECT_EQ(panel.Log(),
            "Read All stopped: 0 of 25 registers read\r\n"
            "Verify: no difference in the registers read\r\n" +
                lost + "\r\n");
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

}  // namespace
}  // namespace rfreg::testing
