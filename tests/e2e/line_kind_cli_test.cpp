// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli against boards behind lines unlike a plain 57600 baud UART: a board that
// answers faster than the wire (USB CDC, rfreg-sim --unpaced) and a USB adapter that
// holds replies until its latency timer ticks (--latency 16, with and without
// jitter). An honest board of each kind passes every operation, and the chip got what
// was reported; a board that repeats one reply never gives a success.
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/e2e_harness.h"
#include "tests/ops/expected_frames.h"

namespace rfreg::testing {
namespace {

using Json = nlohmann::json;

const std::vector<std::vector<std::string>> kHonestLines = {
    {"--unpaced"}, {"--latency", "16"}, {"--latency", "16:8"}};

std::string Name(const std::vector<std::string>& options) {
  std::string name;
  for (const std::string& o : options) name += (name.empty() ? "" : " ") + o;
  return name.empty() ? "paced" : name;
}

std::vector<int> Range(int first, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + i);
  return out;
}

TEST(LineKindCli, AnHonestBoardOfEveryKindPassesEveryOperation) {
  const std::string dir = TempDirectory();
  const std::string defaults = dir + "/defaults.cfg";
  ASSERT_EQ(RunCli({"defaults", "-o", defaults}).code, 0);
  for (const auto& line : kHonestLines) {
    SCOPED_TRACE(Name(line));
    SimBoard board(line);
    ASSERT_TRUE(board.Ready());

    const CliRun load = board.Cli({"load-all"});
    EXPECT_EQ(load.code, 0) << load.out << load.err;
    std::vector<std::string> expected = kScanFrames;
    for (const std::string& frame : WithCr(kLoadAllStartupFrames)) expected.push_back(frame);
    EXPECT_EQ(board.Frames(), expected);

    const CliRun readAll = board.Cli({"read-all"});
    EXPECT_EQ(readAll.code, 0) << readAll.out << readAll.err;
    const CliRun verify = board.Cli({"verify", defaults});
    EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("Verify: no register differs from the image"), std::string::npos)
        << verify.out;

    const CliRun fifo = board.Cli({"fifo-read", "--json"});
    ASSERT_EQ(fifo.code, 0) << fifo.out << fifo.err;
    // The simulated chip's RX FIFO: 0xC0, 0xC1, ... 0xFF.
    EXPECT_EQ(Json::parse(fifo.out)["fifo"], Json(Range(0xC0, 64)));

    // As Load All wrote it from the start-up settings.
    const CliRun id = board.Cli({"id-read", "--json"});
    ASSERT_EQ(id.code, 0) << id.out << id.err;
    EXPECT_EQ(Json::parse(id.out)["id"], Json({0, 0, 0, 0}));
  }
  std::filesystem::remove_all(dir);
}

TEST(LineKindCli, BoardsFasterThanTheWireCarryALinkTest) {
  const std::string air = "e2e-kind-" + std::to_string(::getpid());
  SimBoard tx({"--air", air, "--unpaced"});
  SimBoard rx({"--air", air, "--unpaced"});
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const CliRun run = RunCli({"link-test", "--tx", tx.Link(), "--rx", rx.Link(), "--config",
                             RFREG_LINK_FIXTURE, "--packets", "20", "--json"});
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["sent"], 20);
  EXPECT_EQ(j["received"], 20);
}

// One reply of each kind sent twice, 20 ms after its frame: taken by the next frame,
// it shifts every later reply by one. On a paced line and behind a slow adapter, no
// operation may then report success.
TEST(LineKindCli, ABoardRepeatingOneReplyNeverGivesASuccess) {
  struct Case {
    const char* kind;
    std::vector<std::string> faults;
    std::vector<std::string> command;
    std::string success;  // the completed status, which must not appear
    // Whether every line must fail, or only the steady 16 ms adapter. A repeat of an
    // operation's last reply that comes after the end check is found only by the next
    // operation, before its first frame: on a paced line (3 ms check) a repeat 20 ms
    // late always is, behind a jittery adapter now and then. The reading it repeats
    // was right.
    bool everyLine = true;
  };
  const std::vector<Case> cases = {
      // The refused ID write would pass for written on the shifted acknowledge.
      {"write acknowledge",
       {"dup=20:WC:5", "nak:WI"},
       {"load-all"},
       "status: Write Control Register Completed"},
      {"register read", {"dup=20:RC:3"}, {"read-all"}, "status: Read All Completed"},
      {"FIFO quarter", {"dup=20:F:1", "late=30:F"}, {"fifo-read"}, "Read RX FIFO Completed"},
      {"ID", {"dup=20:RI:1"}, {"id-read"}, "Read ID Completed", false},
  };
  const std::vector<std::vector<std::string>> lines = {
      {}, {"--latency", "16"}, {"--latency", "16:8"}};
  for (const auto& line : lines) {
    for (const Case& c : cases) {
      if (!c.everyLine && line != std::vector<std::string>{"--latency", "16"}) continue;
      SCOPED_TRACE(Name(line) + " / " + c.kind);
      std::vector<std::string> options = line;
      for (const std::string& f : c.faults) options.insert(options.end(), {"--fault", f});
      SimBoard board(options);
      ASSERT_TRUE(board.Ready());
      const CliRun run = board.Cli(c.command);
      EXPECT_EQ(run.code, 1) << run.out << run.err;
      EXPECT_EQ(run.out.find(c.success), std::string::npos) << run.out;
    }
  }
}

}  // namespace
}  // namespace rfreg::testing
