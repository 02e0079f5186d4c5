// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli doctor against rfreg-sim on a pty and behind the real ser2net, with and
// without its chardelay: what it reports, what the board received, and its exit code.
#include <nlohmann/json.hpp>

#include "e2e_harness.h"
#include "tests/support/ser2net_process.h"

namespace rfreg::testing {
namespace {

using Json = nlohmann::ordered_json;

const std::vector<std::string> kKeys = {
    "port",       "kind",    "driver",     "vendor",  "product",
    "permission", "latency_timer_ms", "latency_timer_was_ms", "low_latency", "rtt_ms",
    "wire_ms",    "latency_ms", "line", "advice",  "ok"};

std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// 20 exchanges of $T, and nothing else.
const std::vector<std::string> kTwentyTests(20, "$T\r");
// $T and its acknowledge: 6 bytes of 173.6 us.
constexpr double kWireMs = 1.042;

TEST(Doctor, ReportsAPtyWithABoardAsJson) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const CliRun run = RunCli({"doctor", "--json", "--port", board.Link()});
  EXPECT_EQ(run.code, 0) << run.err;
  const Json report = Json::parse(run.out);
  EXPECT_EQ(Keys(report), kKeys);
  EXPECT_EQ(report["port"], board.Link());
  EXPECT_EQ(report["kind"], "pty");
  for (const char* none :
       {"driver", "vendor", "product", "latency_timer_ms", "latency_timer_was_ms", "low_latency"}) {
    EXPECT_TRUE(report[none].is_null()) << none;
  }
  EXPECT_EQ(report["permission"], "ok");
  ASSERT_TRUE(report["rtt_ms"].is_number());
  // The simulator paces its reply at 57600 baud: half the wire time at least.
  EXPECT_GT(report["rtt_ms"].get<double>(), kWireMs / 2);
  EXPECT_EQ(report["wire_ms"].get<double>(), kWireMs);
  EXPECT_EQ(report["line"], "57600 baud");
  // The first byte of the ack comes after the frame and itself: 4 bytes of wire.
  EXPECT_GE(report["latency_ms"].get<double>(), 0.694);
  EXPECT_EQ(report["advice"], Json::array());
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(board.Frames(), kTwentyTests);
}

// A board with no UART in the path answers a $T sooner than its bytes take at
// 57600 baud; a paced one never does.
TEST(Doctor, TellsABoardFasterThanTheWireFromA57600BaudLine) {
  struct Case {
    std::vector<std::string> options;
    std::string line, text;
  };
  const std::vector<Case> cases = {
      {{"--unpaced"}, "faster than the wire",
       "  line: answers faster than the wire (no UART in the path)\n"},
      {{}, "57600 baud", "  line: 57600 baud (no reply sooner than the wire allows)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SimBoard board(c.options);
    ASSERT_TRUE(board.Ready());
    const CliRun json = RunCli({"doctor", "--json", "--port", board.Link()});
    EXPECT_EQ(Json::parse(json.out)["line"], c.line) << json.out;
    const CliRun text = RunCli({"doctor", "--port", board.Link()});
    EXPECT_NE(text.out.find(c.text + "  reply latency: "), std::string::npos) << text.out;
  }
}

TEST(Doctor, ASilentBoardIsReportedWithExitCodeOne) {
  SimBoard board({"--fault", "silent:T"});
  ASSERT_TRUE(board.Ready());
  const CliRun run = RunCli({"doctor", "--port", board.Link()});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, board.Link() +
                         "\n"
                         "  kind: pty\n"
                         "  permission: ok\n"
                         "  latency timer: none\n"
                         "  low latency: not supported by the driver\n"
                         "  advice: No board answered $T on " +
                         board.Link() + ".\n");
  // The first silence ends the measurement.
  EXPECT_EQ(board.Frames(), std::vector<std::string>{"$T\r"});
}

TEST(Doctor, PortsThatCannotBeOpenedAndUsageErrors) {
  const std::string missing = TempDirectory() + "/no-such-port";
  const CliRun run = RunCli({"doctor", "--json", "--port", missing});
  EXPECT_EQ(run.code, 1);
  const Json report = Json::parse(run.out);
  EXPECT_EQ(report["kind"], "unknown");
  EXPECT_EQ(report["advice"], Json::array({missing + " cannot be opened."}));
  EXPECT_EQ(report["ok"], false);

  EXPECT_EQ(RunCli({"doctor", "--bogus"}).code, 2);
  EXPECT_EQ(RunCli({"doctor", "--port"}).code, 2);
}

TEST(Doctor, AdvisesChardelayWhereSer2NetHoldsRepliesBack) {
  if (std::string(RFREG_SER2NET_PROGRAM).empty()) {
    GTEST_SKIP() << "ser2net is not installed (scripts/deps installs it)";
  }
  for (const bool charDelay : {true, false}) {
    SCOPED_TRACE(charDelay ? "chardelay" : "no chardelay");
    SimBoard board;
    ASSERT_TRUE(board.Ready());
    Ser2NetProcess ser2net(RFREG_SER2NET_PROGRAM, board.Link(), board.Dir(), charDelay);
    ASSERT_TRUE(ser2net.Ready()) << ser2net.Output();
    const std::string port = ser2net.RawName();
    const CliRun run = RunCli({"doctor", "--json", "--port", port});
    const Json report = Json::parse(run.out);
    EXPECT_EQ(Keys(report), kKeys);
    EXPECT_EQ(report["port"], port);
    EXPECT_EQ(report["kind"], "network");
    EXPECT_TRUE(report["latency_timer_ms"].is_null());
    ASSERT_TRUE(report["rtt_ms"].is_number());
    EXPECT_EQ(board.Frames(), kTwentyTests);
    if (charDelay) {
      EXPECT_EQ(run.code, 1);
      ASSERT_EQ(report["advice"].size(), 1u);
      const std::string advice = report["advice"][0];
      EXPECT_EQ(advice.rfind("A round trip to " + port + " takes ", 0), 0u) << advice;
      EXPECT_NE(advice.find(" ms on the wire: if ser2net serves this port, set chardelay: false "
                            "in the options of its connection."),
                std::string::npos)
          << advice;
    } else {
      // Whether a busy machine's round trip looks slow is not this test's to say
      // (the rule itself is tested on a clock of its own): only that nothing else is
      // advised and the exit code follows the advice.
      EXPECT_LE(report["advice"].size(), 1u) << run.out;
      EXPECT_EQ(run.code, report["advice"].empty() ? 0 : 1) << run.out;
    }
  }
}

}  // namespace
}  // namespace rfreg::testing
