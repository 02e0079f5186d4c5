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

struct PortLog {
  std::vector<std::string> written;
  bool open = false;
};

// Keeps what happened on a port after the scan has dropped it.
class LoggedLink : public FakeLink {
 public:
  explicit LoggedLink(PortLog& log) : log_(log) {}
  ~LoggedLink() override { Save(); }
  void Close() override {
    FakeLink::Close();
    Save();
  }
  bool Write(const Bytes& bytes) override {
    const bool ok = FakeLink::Write(bytes);
    Save();
    return ok;
  }

 private:
  void Save() {
    log_.written.clear();
    for (const Bytes& b : written) log_.written.push_back(S(b));
    log_.open = IsOpen();
  }
  PortLog& log_;
};

struct Box {
  std::string text, title;
  MsgIcon icon;
  MsgButtons buttons;
  bool operator==(const Box&) const = default;
};

class RecordingHost : public QuietHost {
 public:
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    boxes.push_back({text, title, icon, buttons});
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
  std::vector<Box> boxes;
};

const std::string kAck = "$\x06\r";

class AutoScanTest : public ::testing::Test {
 protected:
  AutoScanTest() : proto(byteRegs) {
    proto.SetStatusSink([this](const std::string& text) { status.push_back(text); });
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
    return AutoScan(state, ports, opener, proto, host);
  }

  // Declared first: the links in `state` write to their logs when destroyed.
  std::map<std::string, PortLog> logs;
  // Ports that open, with what each answers to successive frames.
  std::map<std::string, std::deque<testing::Scripted>> boards;
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto;
  RecordingHost host;
  LinkState state;
  std::vector<std::string> status;
  LinkOpener opener;
};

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
  EXPECT_EQ(logs["COM4"].written, (std::vector<std::string>{"$T\r", "$D1\r"}));
  for (const char* other : {"COM1", "COM2", "COM5"}) {
    EXPECT_EQ(logs[other].written, std::vector<std::string>{"$T\r"}) << other;
    EXPECT_FALSE(logs[other].open) << other;
  }
  EXPECT_TRUE(logs["COM4"].open);
  const std::vector<std::string> scanning(6, "Sacn ComPort...");
  std::vector<std::string> expected = scanning;
  expected.insert(expected.end(), {"Set Device ID..", "CommPort 4", "CommPort 4"});
  EXPECT_EQ(status, expected);
  EXPECT_EQ(host.boxes, (std::vector<Box>{{"Device Detected on COM4", "Auto Scan Device ...",
                                           MsgIcon::Information, MsgButtons::Ok}}));
}

TEST_F(AutoScanTest, PortWithoutNumberIsNamedInFull) {
  boards["/dev/pts/5"] = {Reply(kAck), Reply(kAck)};
  ASSERT_EQ(Scan({"/dev/pts/5"}), ScanOutcome::Found);
  EXPECT_EQ(state.CommPort_Value, "/dev/pts/5");
  EXPECT_EQ(status.back(), "CommPort /dev/pts/5");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Device Detected on /dev/pts/5");
}

TEST_F(AutoScanTest, AckWithoutItsClosingByteIsNoAnswer) {
  boards["COM1"] = {Reply("$\x06"), Reply(kAck)};
  EXPECT_EQ(Scan({"COM1"}), ScanOutcome::NoDevice);
}

TEST_F(AutoScanTest, DeviceIdRefusedStopsWithPortOpenAndFlagKept) {
  for (bool foundBefore : {false, true}) {
    SCOPED_TRACE(foundBefore);
    state = LinkState{};
    state.DeviceFound = foundBefore;
    status.clear();
    host.boxes.clear();
    boards["COM2"] = {Reply(kAck), Reply("$\x15\r")};
    boards["COM3"] = {Reply(kAck), Reply(kAck)};
    EXPECT_EQ(Scan({"COM1", "COM2", "COM3"}), ScanOutcome::SetIdFailed);
    EXPECT_EQ(state.DeviceFound, foundBefore);
    EXPECT_EQ(status.back(), "Set Device ID Fail");
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_NE(state.port, nullptr);
    EXPECT_TRUE(state.port->IsOpen());
    EXPECT_EQ(state.port->Name(), "COM2");
    EXPECT_EQ(state.CommPort_Value, "3");
  }
}

TEST_F(AutoScanTest, NothingAnswersClearsTheFlag) {
  state.DeviceFound = true;
  boards["COM1"] = {};
  boards["COM2"] = {Reply("#\x06\r")};
  EXPECT_EQ(Scan({"COM1", "COM2", "COM3"}), ScanOutcome::NoDevice);
  EXPECT_FALSE(state.DeviceFound);
  EXPECT_EQ(status, (std::vector<std::string>{"Sacn ComPort...", "Sacn ComPort...",
                                              "Sacn ComPort...", "No Device Detected"}));
  EXPECT_EQ(host.boxes, (std::vector<Box>{{"No Device Detected!!", "Auto Scan Device ...",
                                           MsgIcon::Critical, MsgButtons::Ok}}));
  EXPECT_FALSE(logs["COM1"].open);
  EXPECT_FALSE(logs["COM2"].open);
  EXPECT_EQ(state.port, nullptr);
  EXPECT_EQ(proto.Link(), nullptr);
}

TEST_F(AutoScanTest, NoPortsAtAll) {
  EXPECT_EQ(Scan({}), ScanOutcome::NoDevice);
  EXPECT_EQ(status, std::vector<std::string>{"No Device Detected"});
  EXPECT_EQ(host.boxes.size(), 1u);
}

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
  for (const auto& [name, value] : cases) EXPECT_EQ(PortValueText(name), value) << name;
}

TEST(DeviceGuard, RefusesUntilABoardWasFound) {
  RecordingHost host;
  LinkState state;
  EXPECT_FALSE(DeviceGuard(state, host));
  EXPECT_EQ(host.boxes, (std::vector<Box>{{"Invalid COMPort! Aborting...", "COMPort Error",
                                           MsgIcon::None, MsgButtons::Ok}}));
  state.DeviceFound = true;
  EXPECT_TRUE(DeviceGuard(state, host));
  EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace rfreg
