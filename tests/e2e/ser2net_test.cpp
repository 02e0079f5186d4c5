// SPDX-License-Identifier: GPL-3.0-or-later
// The board behind the real ser2net, reached over tcp:// (raw) and rfc2217://
// (telnet with RFC 2217, which must set the line itself: ser2net starts that
// port at 9600 baud): the simulator receives exactly what it receives over its
// pty; a closed port and a ser2net that stops mid-run fail fast and say why.
#include "document/document.h"
#include "e2e_harness.h"
#include "link/open_link.h"
#include "ops/operations.h"
#include "tests/ops/expected_frames.h"
#include "tests/support/ser2net_process.h"

namespace rfreg::testing {
namespace {

// rfreg-sim with ser2net in front of its pty.
struct NetworkBoard {
  explicit NetworkBoard(bool charDelay = true)
      : ser2net(RFREG_SER2NET_PROGRAM, board.Link(), board.Dir(), charDelay) {}

  // The port of `scheme`: "pty", "tcp" or "rfc2217".
  std::string Port(const std::string& scheme) const {
    if (scheme == "tcp") return ser2net.RawName();
    if (scheme == "rfc2217") return ser2net.Rfc2217Name();
    return board.Link();
  }

  SimBoard board;
  Ser2NetProcess ser2net;
};

#define REQUIRE_SER2NET()                                                  \
  if (std::string(RFREG_SER2NET_PROGRAM).empty()) {                        \
    GTEST_SKIP() << "ser2net is not installed (scripts/deps installs it)"; \
  }

TEST(Ser2Net, CommandsSendTheSameFramesAsOverThePty) {
  REQUIRE_SER2NET();
  for (const std::string command : {"scan", "load-all", "init-rf"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> ptyFrames;
    std::string ptyOut;
    // Without its chardelay, ser2net sends every reply in pieces, and holds each
    // piece back until the one before it is acknowledged.
    struct Way {
      std::string scheme;
      bool charDelay;
    };
    for (const Way& way :
         {Way{"pty", true}, Way{"tcp", true}, Way{"rfc2217", true}, Way{"tcp", false}}) {
      const std::string& scheme = way.scheme;
      SCOPED_TRACE(scheme + (way.charDelay ? "" : ", no chardelay"));
      NetworkBoard net(way.charDelay);
      ASSERT_TRUE(net.board.Ready());
      ASSERT_TRUE(net.ser2net.Ready()) << net.ser2net.Output();
      const std::string port = net.Port(scheme);
      const CliRun run = RunCli({command, "--port", port});
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(run.err.find("rfreg-cli:"), std::string::npos) << run.err;
      if (scheme == "pty") {
        ptyFrames = net.board.Frames();
        ptyOut = run.out;
        continue;
      }
      EXPECT_EQ(net.board.Frames(), ptyFrames);
      if (command == "scan") {
        EXPECT_EQ(run.out, "status: CommPort " + port + "\nport: " + port + "\n");
      } else {
        EXPECT_EQ(run.out, ptyOut);
      }
    }
    // The baseline itself: the scan and the command's own frames.
    ASSERT_GE(ptyFrames.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(ptyFrames.begin(), ptyFrames.begin() + 2), kScanFrames);
  }
}

TEST(Ser2Net, ClosedPortFailsAtOnceWithAMessageNamingIt) {
  REQUIRE_SER2NET();
  NetworkBoard net;
  ASSERT_TRUE(net.board.Ready());
  ASSERT_TRUE(net.ser2net.Ready()) << net.ser2net.Output();
  const std::string closedTcp = "tcp://127.0.0.1:" + std::to_string(FreeLocalPort());
  const std::string closedRfc2217 = "rfc2217://127.0.0.1:" + std::to_string(FreeLocalPort());
  const auto refused = [](const std::string& name) {
    return "rfreg-cli: " + name + ": connection refused by 127.0.0.1 (nothing serves that port)\n";
  };

  struct Case {
    std::vector<std::string> ports;
    int code;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{closedTcp},
       1,
       "status: No Device Detected\n",
       refused(closedTcp) + "No Device Detected!!\n"},
      {{closedRfc2217},
       1,
       "status: No Device Detected\n",
       refused(closedRfc2217) + "No Device Detected!!\n"},
      // Auto Scan goes on to the next port of its list.
      {{closedTcp, closedRfc2217, net.ser2net.RawName()},
       0,
       "status: CommPort " + net.ser2net.RawName() + "\nport: " + net.ser2net.RawName() + "\n",
       refused(closedTcp) + refused(closedRfc2217) + "Device Detected on " + net.ser2net.RawName() +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports.front());
    std::vector<std::string> args = {"scan"};
    for (const std::string& port : c.ports) {
      args.push_back("--port");
      args.push_back(port);
    }
    // The message names the refusal itself, which only the refused connection gives;
    // a port that was waited for would end in a time-out of its own.
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Ser2Net, StoppingMidRunFailsTheRestAtOnceAndSaysWhy) {
  REQUIRE_SER2NET();
  // Stopped before the 10th frame of Load All: nine are carried out.
  constexpr size_t kStopAt = 10;
  for (const std::string scheme : {"tcp", "rfc2217"}) {
    SCOPED_TRACE(scheme);
    NetworkBoard net;
    ASSERT_TRUE(net.board.Ready());
    ASSERT_TRUE(net.ser2net.Ready()) << net.ser2net.Output();
    Document document;
    Panel& panel = document.panel();
    QuietHost host;
    Operations ops(panel, host);
    std::vector<std::string> messages;
    ops.AutoScan({net.Port(scheme)}, [&](const std::string& name) {
      return OpenLink(name, [&](const std::string& why) { messages.push_back(why); });
    });
    ASSERT_TRUE(ops.link().DeviceFound);

    // Stopped once the reply to the 9th frame came back, so the 10th finds no connection
    // (a frame is traced only once written, too late to stop it reliably).
    size_t answered = 0;
    size_t sentAfterStop = 0;
    ops.protocol().SetTrace([&](TraceDirection direction, const Bytes&) {
      if (direction == TraceDirection::Sent && answered >= kStopAt - 1) ++sentAfterStop;
      if (direction == TraceDirection::Received && ++answered == kStopAt - 1) net.ser2net.Stop();
    });
    ops.LoadAll();

    EXPECT_EQ(ops.LastResult(), OpResult::Failed);
    // The outcome counts every register after the hang-up as failed, and the board is
    // named as lost.
    EXPECT_EQ(ops.LastLoadAll().failed, 44);
    EXPECT_EQ(panel.Status(), "The board on " + net.Port(scheme) + " is lost");
    // No frame goes out into the closed connection to wait out its time-out there.
    EXPECT_EQ(sentAfterStop, 0u);
    std::vector<std::string> expected = kScanFrames;
    for (size_t i = 0; i + 1 < kStopAt; ++i) expected.push_back(kLoadAllStartupFrames[i] + "\r");
    EXPECT_EQ(net.board.Frames(), expected);
    // The step after the hang-up opened the port once more, and said why it could not.
    const std::string refused =
        net.Port(scheme) + ": connection refused by 127.0.0.1 (nothing serves that port)";
    EXPECT_EQ(messages, (std::vector<std::string>{
                            net.Port(scheme) + ": connection closed by 127.0.0.1", refused}));
    // So does the next command.
    messages.clear();
    ops.ResetChip();
    EXPECT_EQ(panel.Status(), "The board on " + net.Port(scheme) + " is lost");
    EXPECT_EQ(messages, std::vector<std::string>{refused});
  }
}

}  // namespace
}  // namespace rfreg::testing
