// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli decode-trace on the traces of one Load All: the one rfreg-cli writes
// (--trace, the host's side) and the one rfreg-sim writes (the board's side), with a
// late reply and a refusal on the way.
#include "e2e_harness.h"
#include "tests/ops/expected_frames.h"

namespace rfreg::testing {
namespace {

CliRun DecodeTrace(std::vector<std::string> args) {
  args.insert(args.begin(), "decode-trace");
  return RunCli(args);
}

// The output's lines; without their time stamps when `untimed`.
std::vector<std::string> Lines(const std::string& text, bool untimed) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(untimed ? line.substr(line.find("  ") + 2) : line);
  }
  return lines;
}

struct TraceCase {
  std::string name;
  bool host;
  std::vector<std::pair<size_t, std::string>> lines;  // line number, words without time
  size_t count;
};

// The 10th register write is acknowledged 80 ms late, the 12th refused. The host saw
// a time-out and drained the late ack; the board's side shows the ack as its reply.
const size_t kFrames = 2 + kLoadAllStartupFrames.size();
const std::vector<TraceCase> kCases = {
    {"host",
     true,
     {{0, "$T\\x0D  $\\x06\\x0D  test device  ack"},
      {9, "$WC070000\\x0D  $\\x06\\x0D  write [07] Crystal = 0x0000  ack"},
      {10, "$WC070000\\x0D  $\\x06\\x0D  select Page A 0, Page B 0  ack"},
      {11, "$WC081540\\x0D  -  write [PA00] TX I = 0x1540  time-out"},
      {12, "-  $\\x06\\x0D  late bytes discarded"},
      {13, "$WC071000\\x0D  $\\x06\\x0D  select Page A 1  ack"},
      {14, "$WC080000\\x0D  $\\x15\\x0D  write [PA01] WOR I = 0x0000  NAK"}},
     kFrames + 1},
    {"board",
     false,
     {{0, "$T\\x0D  $\\x06\\x0D  test device  ack"},
      {11, "$WC081540\\x0D  $\\x06\\x0D  write [PA00] TX I = 0x1540  ack"},
      {12, "$WC071000\\x0D  $\\x06\\x0D  select Page A 1  ack"},
      {13, "$WC080000\\x0D  $\\x15\\x0D  write [PA01] WOR I = 0x0000  NAK"}},
     kFrames},
};

TEST(DecodeTraceCli, LoadAllTracesOfBothSides) {
  SimBoard board({"--baud", "57600", "--fault", "late=80:WC:10", "--fault", "nak:WC:12"});
  ASSERT_TRUE(board.Ready());
  const std::string hostTrace = board.Dir() + "/host.trace";
  ASSERT_EQ(board.Cli({"load-all", "--trace", hostTrace}).code, 1);

  for (const TraceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.host ? hostTrace : board.Dir() + "/trace";
    const CliRun text = DecodeTrace({file});
    EXPECT_EQ(text.code, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out, true);
    ASSERT_EQ(lines.size(), c.count);
    for (const auto& [n, expected] : c.lines) EXPECT_EQ(lines[n], expected) << n;

    const CliRun json = DecodeTrace({file, "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    const std::vector<std::string> objects = Lines(json.out, false);
    ASSERT_EQ(objects.size(), c.count);
    const std::string& refused = objects[c.host ? 14 : 13];
    EXPECT_EQ(refused.substr(refused.find(",\"frame\"")),
              ",\"frame\":\"$WC080000\\\\x0D\",\"reply_bytes\":\"$\\\\x15\\\\x0D\",\"command\":"
              "\"WC\",\"register\":\"PA01\",\"value\":\"0x0000\",\"reply\":\"nak\",\"words\":"
              "\"write [PA01] WOR I = 0x0000\"}");
  }
}

TEST(DecodeTraceCli, FilesThatAreNoTraceAreRefused) {
  const std::string dir = TempDirectory();
  const std::string settings = dir + "/settings.cfg";
  std::ofstream(settings) << "[Reg]\n";
  const std::string missing = dir + "/missing.trace";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {settings, "rfreg-cli: " + settings + ": line 1 is not a trace line\n"},
      {missing, "rfreg-cli: Cannot open \"" + missing + "\": No such file or directory\n"},
  };
  for (const auto& [file, message] : cases) {
    const CliRun run = DecodeTrace({file});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, message);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rfreg::testing
