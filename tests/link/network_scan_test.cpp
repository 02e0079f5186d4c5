// SPDX-License-Identifier: GPL-3.0-or-later
// Auto Scan over ports served over the network, against servers played by the test
// that take the connection and never answer: they connect all at once, a stop
// request ends the scan without waiting out their connects, and what the links say
// comes on the scanning thread in the order of the list.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fake_link.h"
#include "link/autoscan.h"
#include "link/open_link.h"
#include "tcp_peer.h"

namespace rfreg {
namespace {

using testing::Peer;

struct NetworkScan {
  NetworkScan() : proto(byteRegs) {
    proto.SetTrace([this](TraceDirection d, const Bytes& b) {
      if (d == TraceDirection::Sent) sent.push_back(testing::S(b));
    });
  }

  // Network names go to the network link, whose messages are noted with the thread
  // they came on; "COM1" is a board that acknowledges everything.
  LinkOpener Opener() {
    return [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      if (name == "COM1") {
        auto board = std::make_unique<testing::FakeLink>();
        board->script = {testing::Reply("$\x06\r"), testing::Reply("$\x06\r")};
        (void)board->Open(name);
        return board;
      }
      auto link = OpenLink(name, [this](const std::string& why) {
        messages.push_back(why);
        toldElsewhere |= std::this_thread::get_id() != scanning;
      });
      if (onOpened) onOpened();
      return link;
    };
  }

  ScanOutcome Scan(const std::vector<std::string>& ports) {
    scanning = std::this_thread::get_id();
    return AutoScan(state, ports, Opener(), proto);
  }

  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto;
  LinkState state;
  std::vector<std::string> sent;
  std::vector<std::string> messages;
  bool toldElsewhere = false;
  std::thread::id scanning;
  std::function<void()> onOpened;
};

std::vector<std::string> Rfc2217Names(const std::vector<Peer>& peers) {
  std::vector<std::string> names;
  for (const Peer& peer : peers) names.push_back(peer.Name("rfc2217"));
  return names;
}

TEST(NetworkScan, SilentServersAreConnectedAllAtOnce) {
  std::vector<Peer> peers(3);
  NetworkScan scan;
  // When the first open gives up, every server already has its connection.
  std::mutex mutex;
  int connectedAtFirstEnd = -1;
  scan.onOpened = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    if (connectedAtFirstEnd >= 0) return;
    connectedAtFirstEnd = 0;
    for (const Peer& peer : peers) connectedAtFirstEnd += peer.Connected() ? 1 : 0;
  };
  const std::vector<std::string> names = Rfc2217Names(peers);
  EXPECT_EQ(scan.Scan(names), ScanOutcome::NoDevice);
  EXPECT_EQ(connectedAtFirstEnd, 3);
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    expected.push_back(name + ": no RFC 2217 answer from 127.0.0.1 within 3 s");
  }
  EXPECT_EQ(scan.messages, expected);
  EXPECT_FALSE(scan.toldElsewhere);
  EXPECT_TRUE(scan.sent.empty());
}

// Stopped once every server has its connection: no probe goes out, not even to the
// local board that would have answered, and no connect is waited out (one that was
// would say "no RFC 2217 answer").
TEST(NetworkScan, StopRequestEndsTheScanWithoutWaitingOutTheConnects) {
  std::vector<Peer> peers(2);
  NetworkScan scan;
  std::atomic<bool> stop{false};
  scan.proto.SetStopRequest([&stop] { return stop.load(); });
  std::thread user([&] {
    for (const Peer& peer : peers) {
      if (!peer.AwaitConnection()) return;
    }
    stop = true;
    WakeWaitingScans();
  });
  std::vector<std::string> ports = Rfc2217Names(peers);
  ports.insert(ports.begin() + 1, "COM1");
  EXPECT_EQ(scan.Scan(ports), ScanOutcome::NoDevice);
  user.join();
  EXPECT_TRUE(stop.load());
  EXPECT_FALSE(scan.state.DeviceFound);
  EXPECT_EQ(scan.state.port, nullptr);
  EXPECT_TRUE(scan.sent.empty());
  EXPECT_TRUE(scan.messages.empty());
}

// An opener that throws on a scan's thread throws from the scan, as it would have
// on the scanning thread itself.
TEST(NetworkScan, AnOpenersExceptionReachesTheCaller) {
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  LinkState state;
  const LinkOpener throwing = [](const std::string& name) -> std::unique_ptr<SerialLink> {
    throw std::runtime_error("cannot open " + name);
  };
  try {
    AutoScan(state, {"tcp://127.0.0.1:1", "tcp://127.0.0.1:2"}, throwing, proto);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "cannot open tcp://127.0.0.1:1");
  }
}

}  // namespace
}  // namespace rfreg
