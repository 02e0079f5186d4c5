// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/autoscan.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "fake_link.h"

namespace rfreg {
namespace {

using testing::FakeLink;
using testing::Reply;
using testing::S;

// What a link wrote and whether it was open, held in the fixture's map so it is still there after
// the scan has destroyed the link.
struct PortLog {
  std::vector<std::string> written;
  bool open = false;
};

// Keeps what happened on a port after the scan has dropped it.
class LoggedLink : public FakeLink {
 public:
  // Holds a reference to the log, so the log must outlive the link, which is why the fixture
  // declares `logs` first.
  explicit LoggedLink(PortLog& log) : log_(log) {}
  ~LoggedLink() override { Save(); }
  // Saves after the base Close, so the log records the port as closed.
  void Close() override {
    FakeLink::Close();
    Save();
  }
  // Saves even when the write fails, so the log always matches the link's own record.
  bool Write(const Bytes& bytes) override {
    const bool ok = FakeLink::Write(bytes);
    Save();
    return ok;
  }

 private:
  // Replaces the log instead of appending to it. It mirrors the base class's `written` and the
  // open flag exactly as they are at this moment.
  void Save() {
    log_.written.clear();
    for (const Bytes& b : written) log_.written.push_back(S(b));
    log_.open = IsOpen();
  }
  PortLog& log_;
};

const std::string kAck = "$\x06\r";

class AutoScanTest : public ::testing::Test {
 protected:
  AutoScanTest() : proto(byteRegs) {
    proto.SetStatusSink([this](const std::string& text) { status.push_back(text); });
    // A name not in `boards` gives nullptr, which stands for a port that will not open. Any other
    // name gets a logged link that replays that board's script. Open's result is ignored because
    // openOk defaults to true.
    opener = [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      const auto it = boards.find(name);
      if (it == boards.end()) return nullptr;  // no such port
      auto link = std::make_unique<LoggedLink>(logs[name]);
      link->script = it->second;
      (void)link->Open(name);
      return link;
    };
  }

  ScanOutcome Scan(const std::vector<std::string>& ports) {
    return AutoScan(state, ports, opener, proto);
  }

  // Declared first: the links in `state` write to their logs when destroyed.
  std::map<std::string, PortLog> logs;
  // Ports that open, with what each answers to successive frames.
  std::map<std::string, std::deque<testing::Scripted>> boards;
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto;
  LinkState state;
  std::vector<std::string> status;
  LinkOpener opener;
};

// COM4 answers after 30 ms and COM5 after 1 ms, yet COM4 wins. The scan takes the lowest-listed
// port that answers, not the first reply. Index 3 is COM4's position in the list.
TEST_F(AutoScanTest, TakesTheLowestPortThatAnswers) {
  boards["COM1"] = {};                              // opens, stays silent
  boards["COM2"] = {Reply("$\x15\r")};              // refuses $T
  boards["COM4"] = {Reply(kAck, 30), Reply(kAck)};  // answers, but later than COM5
  boards["COM5"] = {Reply(kAck, 1), Reply(kAck)};
  // COM3 and COM6 do not open.
  EXPECT_EQ(Scan({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}), ScanOutcome::Found);

  EXPECT_TRUE(state.DeviceFound);
  EXPECT_EQ(state.CommPort_Value, "4");
  EXPECT_EQ(state.selectedPortIndex, 3);
  ASSERT_NE(state.port, nullptr);
  EXPECT_EQ(state.port->Name(), "COM4");
  EXPECT_EQ(proto.Link(), state.port.get());
  // Only the chosen port receives the device-ID frame. Every other port that answered or stayed
  // silent saw just $T and was closed.
  EXPECT_EQ(logs["COM4"].written, (std::vector<std::string>{"$T\r", "$D1\r"}));
  for (const char* other : {"COM1", "COM2", "COM5"}) {
    EXPECT_EQ(logs[other].written, std::vector<std::string>{"$T\r"}) << other;
    EXPECT_FALSE(logs[other].open) << other;
  }
  EXPECT_TRUE(logs["COM4"].open);
  // There is one scan status for each listed port, including those that do not open, then one for
  // setting the ID.
  std::vector<std::string> expected(6, "Sacn ComPort...");
  expected.push_back("Set Device ID..");
  EXPECT_EQ(status, expected);
}

TEST_F(AutoScanTest, PortWithoutNumberIsNamedInFull) {
  boards["/dev/pts/5"] = {Reply(kAck), Reply(kAck)};
  ASSERT_EQ(Scan({"/dev/pts/5"}), ScanOutcome::Found);
  EXPECT_EQ(state.CommPort_Value, "/dev/pts/5");
}

TEST_F(AutoScanTest, AckWithoutItsClosingByteIsNoAnswer) {
  // The first reply lacks its final byte, so the port does not count even though a full reply
  // follows.
  boards["COM1"] = {Reply("$\x06"), Reply(kAck)};
  EXPECT_EQ(Scan({"COM1"}), ScanOutcome::NoDevice);
}

TEST_F(AutoScanTest, DeviceIdRefusedStopsWithPortOpenAndFlagKept) {
  // Runs once with the flag clear and once with it set. A refused ID must leave the flag as it
  // was. `state` and the boards are reset each round because the scripts are consumed.
  for (bool foundBefore : {false, true}) {
    SCOPED_TRACE(foundBefore);
    state = LinkState{};
    state.DeviceFound = foundBefore;
    status.clear();
    boards["COM2"] = {Reply(kAck), Reply("$\x15\r")};
    boards["COM3"] = {Reply(kAck), Reply(kAck)};
    EXPECT_EQ(Scan({"COM1", "COM2", "COM3"}), ScanOutcome::SetIdFailed);
    EXPECT_EQ(state.DeviceFound, foundBefore);
    EXPECT_EQ(status.back(), "Set Device ID..");
    ASSERT_NE(state.port, nullptr);
    EXPECT_TRUE(state.port->IsOpen());
    EXPECT_EQ(state.port->Name(), "COM2");
    // The port kept open is COM2, while CommPort_Value reads "3".
    EXPECT_EQ(state.CommPort_Value, "3");
  }
}

TEST_F(AutoScanTest, NothingAnswersClearsTheFlag) {
  state.DeviceFound = true;
  boards["COM1"] = {};
  // COM2's reply begins with '#' instead of '$', so it does not count as an answer.
  boards["COM2"] = {Reply("#\x06\r")};
  EXPECT_EQ(Scan({"COM1", "COM2", "COM3"}), ScanOutcome::NoDevice);
  EXPECT_FALSE(state.DeviceFound);
  EXPECT_EQ(status, std::vector<std::string>(3, "Sacn ComPort..."));
  EXPECT_FALSE(logs["COM1"].open);
  EXPECT_FALSE(logs["COM2"].open);
  EXPECT_EQ(state.port, nullptr);
  EXPECT_EQ(proto.Link(), nullptr);
}

TEST_F(AutoScanTest, NoPortsAtAll) {
  EXPECT_EQ(Scan({}), ScanOutcome::NoDevice);
  EXPECT_TRUE(status.empty());
}

// A port that hangs up before its reply is complete does not count, even when the
// bytes that came look like an acknowledge.
TEST_F(AutoScanTest, PortThatHangsUpMidReplyIsSkipped) {
  // The port sends an incomplete reply and then hangs up. The trace shows the protocol received
  // nothing, and the port ends up closed.
  boards["COM1"] = {testing::Scripted{testing::B("$\x06"), std::chrono::milliseconds(0), true}};
  std::vector<std::string> received;
  proto.SetTrace([&](TraceDirection d, const Bytes& b) {
    if (d == TraceDirection::Received) received.push_back(S(b));
  });
  EXPECT_EQ(Scan({"COM1"}), ScanOutcome::NoDevice);
  EXPECT_FALSE(state.DeviceFound);
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(logs["COM1"].open);
}

// Both scans use the same COM1 log entry, and each Save replaces it. The final log therefore shows
// one link's two frames, not four.
TEST_F(AutoScanTest, ANewScanClosesThePreviousPortFirst) {
  boards["COM1"] = {Reply(kAck), Reply(kAck)};
  ASSERT_EQ(Scan({"COM1"}), ScanOutcome::Found);
  boards["COM1"] = {Reply(kAck), Reply(kAck)};
  ASSERT_EQ(Scan({"COM1"}), ScanOutcome::Found);
  EXPECT_EQ(logs["COM1"].written, (std::vector<std::string>{"$T\r", "$D1\r"}));
}

TEST(PortValueText, NumberOfComPortsOtherwiseTheName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"COM4", "4"},  {"com16", "16"},  {"COM04", "4"},     {"/dev/ttyUSB3", "/dev/ttyUSB3"},
      {"COM", "COM"}, {"COMx", "COMx"}, {"COM1a", "COM1a"}, {"COM0", "0"},
  };
  // A COM prefix in any case followed only by digits gives the number without leading zeros, for
  // example COM04 gives 4 and COM0 gives 0. Any other name is returned whole.
  for (const auto& [name, value] : cases) EXPECT_EQ(PortValueText(name), value) << name;
}

}  // namespace
}  // namespace rfreg
