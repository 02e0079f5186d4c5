// SPDX-License-Identifier: GPL-3.0-or-later
// GensioLink against a TCP peer played by the test (ser2net's raw port without
// ser2net): connecting, its failures and their messages, the exchange, hang-ups.
#include "link/gensio_link.h"

#include <QCoreApplication>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/event_loop_wait.h"
#include "link/open_abort.h"
#include "link/open_link.h"
#include "tcp_peer.h"

namespace rfreg {
namespace {

using namespace std::chrono_literals;
using testing::ClosedPort;
using testing::Peer;
using Clock = std::chrono::steady_clock;

struct Messages {
  std::vector<std::string> seen;
  LinkErrorSink Sink() {
    return [this](const std::string& text) { seen.push_back(text); };
  }
};

TEST(GensioLink, OpenFailsWithAMessageNamingThePortAndTheReason) {
  const std::string closed = std::to_string(ClosedPort());
  struct Case {
    std::string name;
    std::string message;  // "" when nothing is to be said
  };
  const std::vector<Case> cases = {
      {"tcp://127.0.0.1:" + closed, "tcp://127.0.0.1:" + closed +
                                        ": connection refused by 127.0.0.1 (nothing serves "
                                        "that port)"},
      {"rfc2217://127.0.0.1:" + closed, "rfc2217://127.0.0.1:" + closed +
                                            ": connection refused by 127.0.0.1 (nothing serves "
                                            "that port)"},
      {"tcp://127.0.0.1",
       "tcp://127.0.0.1: not a network port name (tcp://HOST:PORT or "
       "rfc2217://HOST:PORT)"},
      // Local names go to the local link, which says nothing about a missing port.
      {"/dev/rfreg-no-such-port", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages messages;
    EXPECT_EQ(OpenLink(c.name, messages.Sink()), nullptr);
    EXPECT_EQ(messages.seen,
              c.message.empty() ? std::vector<std::string>{} : std::vector{c.message});
  }
}

TEST(GensioLink, UnknownHostIsNamed) {
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo("rfreg-no-such-host.invalid", nullptr, nullptr, &found);
  if (found != nullptr) ::freeaddrinfo(found);
  if (rc != EAI_NONAME && rc != EAI_NODATA) GTEST_SKIP() << "no name resolution here";
  Messages messages;
  GensioLink link(messages.Sink());
  EXPECT_FALSE(link.Open("tcp://rfreg-no-such-host.invalid:2000"));
  EXPECT_EQ(messages.seen, std::vector<std::string>{"tcp://rfreg-no-such-host.invalid:2000: "
                                                    "unknown host rfreg-no-such-host.invalid"});
}

TEST(GensioLink, SilentPeerFailsAtTheConnectTimeOut) {
  // A host that takes no connection, and a raw port that never answers RFC 2217.
  struct Case {
    std::string scheme;
    bool connects;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"tcp", false, "no answer from 127.0.0.1 within 3 s"},
      {"rfc2217", true, "no RFC 2217 answer from 127.0.0.1 within 3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    Peer peer(0);
    if (!c.connects) peer.FillBacklog();
    Messages messages;
    GensioLink link(messages.Sink());
    const auto start = Clock::now();
    EXPECT_FALSE(link.Open(peer.Name(c.scheme)));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, GensioLink::kConnectTimeout);
    EXPECT_LT(took, GensioLink::kConnectTimeout + 3s);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(messages.seen, std::vector<std::string>{peer.Name(c.scheme) + ": " + c.reason});
  }
}

// Opened for a scan (on the scan's thread of its own): what the link would say waits
// for the scanning thread, and a stopped scan ends the connect at once, saying nothing.
TEST(GensioLink, OpenForAScanKeepsItsMessagesAndGivesUpWhenStopped) {
  const std::string closed = "tcp://127.0.0.1:" + std::to_string(ClosedPort());
  {
    Messages messages;
    OpenAbort abort;
    OpenScope scope(abort);
    GensioLink link(messages.Sink());
    EXPECT_FALSE(link.Open(closed));
    EXPECT_TRUE(messages.seen.empty());
    for (const auto& tell : scope.TakeKept()) tell();
    EXPECT_EQ(messages.seen,
              std::vector<std::string>{closed + ": connection refused by 127.0.0.1 (nothing serves "
                                                "that port)"});
  }
  // A server that takes the connection and never answers RFC 2217: without the stop
  // the open would wait out kConnectTimeout and say so. Stopped while it waits, and
  // stopped before it begins.
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "stopped before" : "stopped while connecting");
    Peer peer;
    Messages messages;
    OpenAbort abort;
    std::thread stopper;
    if (before) {
      abort.Request();
    } else {
      stopper = std::thread([&] {
        if (peer.AwaitConnection()) abort.Request();
      });
    }
    OpenScope scope(abort);
    GensioLink link(messages.Sink());
    EXPECT_FALSE(link.Open(peer.Name("rfc2217")));
    if (stopper.joinable()) stopper.join();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Error(), peer.Name("rfc2217") + ": the scan was stopped");
    EXPECT_TRUE(scope.TakeKept().empty());
    EXPECT_TRUE(messages.seen.empty());
    // Given up before it began: no connection was made.
    EXPECT_EQ(peer.Connected(), !before);
  }
}

TEST(GensioLink, ExchangeWithThePeer) {
  Peer peer;
  Messages messages;
  GensioLink link(messages.Sink());
  ASSERT_TRUE(link.Open(peer.Name()));
  ASSERT_TRUE(peer.Accept());
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.Name(), peer.Name());

  ASSERT_TRUE(link.Write({'$', 'R', 'C', '0', '1', '\r'}));
  EXPECT_EQ(peer.Receive(6), "$RC01\r");
  // Bytes from before a command are dropped by its flush.
  peer.Send("late");
  EXPECT_EQ(link.WaitForBytes(4, Clock::now() + 5s, {}), 4u);
  link.FlushInput();
  EXPECT_EQ(link.ReadAll(), Bytes{});

  // The wait ends as soon as the threshold is there, not at the deadline.
  peer.Send("$0021\r");
  const auto start = Clock::now();
  EXPECT_EQ(link.WaitForBytes(6, Clock::now() + 10s, {}), 6u);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(link.ReadAll(), (Bytes{'$', '0', '0', '2', '1', '\r'}));

  // Nothing arrives: the wait ends strictly after the deadline, serving the pump.
  int pumped = 0;
  const SteadyTime deadline = Clock::now() + 30ms;
  EXPECT_EQ(link.WaitForBytes(3, deadline, [&] { ++pumped; }), 0u);
  EXPECT_GT(Clock::now(), deadline);
  EXPECT_GT(pumped, 0);
  EXPECT_FALSE(link.HungUp());
  EXPECT_TRUE(messages.seen.empty());
}

// In an application the link waits in its event loop: the window's events are served
// meanwhile (here a timer that makes the peer answer), bytes end the wait, and a hang-up
// or the deadline ends it too.
TEST(GensioLink, WaitsInTheApplicationsEventLoop) {
  static int argc = 1;
  static char name[] = "link_tests";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QCoreApplication>(argc, argv);
  Peer peer;
  GensioLink link;
  link.SetEventLoopWait(ApplicationEventLoopWait());
  ASSERT_TRUE(link.Open(peer.Name()));
  ASSERT_TRUE(peer.Accept());

  int pumped = 0;
  const auto pump = [&] { ++pumped; };
  QTimer::singleShot(20ms, [&] { peer.Send("$0021\r"); });
  EXPECT_EQ(link.WaitForBytes(6, Clock::now() + 20s, pump), 6u);
  EXPECT_EQ(link.ReadAll(), (Bytes{'$', '0', '0', '2', '1', '\r'}));

  const SteadyTime deadline = Clock::now() + 30ms;
  EXPECT_EQ(link.WaitForBytes(3, deadline, pump), 0u);
  EXPECT_GT(Clock::now(), deadline);
  EXPECT_EQ(pumped, 0);  // the event loop served everything

  QTimer::singleShot(20ms, [&] { peer.Hang(); });
  EXPECT_EQ(link.WaitForBytes(3, Clock::now() + 20s, pump), 0u);
  EXPECT_TRUE(link.HungUp());
}

TEST(GensioLink, ClosedConnectionIsAHangUp) {
  // Closed before the wait, and closed by the pump in the middle of it.
  for (const bool duringWait : {false, true}) {
    SCOPED_TRACE(duringWait ? "during the wait" : "before the wait");
    Peer peer;
    Messages messages;
    GensioLink link(messages.Sink());
    ASSERT_TRUE(link.Open(peer.Name()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(link.Write({'$', 'T', '\r'}));
    peer.Send("$");
    std::function<void()> pump;
    if (duringWait) {
      pump = [&] { peer.Hang(); };
    } else {
      peer.Hang();
    }
    const auto start = Clock::now();
    EXPECT_EQ(link.WaitForBytes(3, Clock::now() + 10s, pump), 1u);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(link.HungUp());
    EXPECT_TRUE(link.IsOpen());
    // What came before the hang-up is still there; later writes fail at once.
    EXPECT_EQ(link.ReadAll(), Bytes{'$'});
    EXPECT_FALSE(link.Write({'$', 'T', '\r'}));
    EXPECT_EQ(link.WaitForBytes(3, Clock::now() + 10s, {}), 0u);
    EXPECT_EQ(messages.seen,
              std::vector<std::string>{peer.Name() + ": connection closed by 127.0.0.1"});
    link.Close();
    EXPECT_FALSE(link.HungUp());
    EXPECT_FALSE(link.IsOpen());
  }
}

TEST(GensioLink, WritingToAVanishedPeerFailsInsteadOfEndingTheProgram) {
  Peer peer;
  GensioLink link;
  ASSERT_TRUE(link.Open(peer.Name()));
  ASSERT_TRUE(peer.Accept());
  peer.Hang();
  // The first write still goes out and draws the peer's reset; one of the next
  // meets the reset, which raises SIGPIPE unless the link keeps it away.
  bool failed = false;
  for (int i = 0; i < 5 && !failed; ++i) failed = !link.Write({'$', 'T', '\r'});
  EXPECT_TRUE(failed);
  EXPECT_TRUE(link.HungUp());
}

TEST(GensioLink, ReopensAfterClose) {
  Peer first;
  Peer second;
  GensioLink link;
  ASSERT_TRUE(link.Open(first.Name()));
  ASSERT_TRUE(link.Open(second.Name()));
  ASSERT_TRUE(second.Accept());
  ASSERT_TRUE(link.Write({'$', 'T', '\r'}));
  EXPECT_EQ(second.Receive(3), "$T\r");
  EXPECT_EQ(link.Name(), second.Name());
}

// Auto Scan and --each open network ports from threads of their own, and links
// come and go while others connect. Hundreds of connects to ports that nobody
// serves, started together, each end in the refusal and nothing else.
TEST(GensioLink, ParallelConnectsToClosedPortsEachFailCleanly) {
  constexpr int kThreads = 24;
  constexpr int kConnectsEach = 25;
  const std::string closed = std::to_string(ClosedPort());
  std::latch start(kThreads);
  std::atomic<int> refused{0};
  std::vector<std::string> odd[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kConnectsEach; ++i) {
        const std::string name =
            ((t + i) % 2 == 0 ? "tcp" : "rfc2217") + std::string("://127.0.0.1:") + closed;
        Messages messages;
        GensioLink link(messages.Sink());
        const bool opened = link.Open(name);
        const std::string expected =
            name + ": connection refused by 127.0.0.1 (nothing serves that port)";
        if (!opened && messages.seen == std::vector{expected}) {
          ++refused;
        } else {
          odd[t].push_back(name +
                           (opened ? " opened"
                                   : " said: " + (messages.seen.empty() ? std::string("nothing")
                                                                        : messages.seen.back())));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(refused.load(), kThreads * kConnectsEach);
  for (const auto& list : odd) {
    for (const std::string& text : list) ADD_FAILURE() << text;
  }
}

}  // namespace
}  // namespace rfreg
