// SPDX-License-Identifier: GPL-3.0-or-later
// load-all names every register whose write failed: in the log's summary, the
// status and the --json list "failed", alone and with --each.
#include <nlohmann/json.hpp>

#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

using nlohmann::json;

// The 20th and 30th register writes: PA05 and PA0A.
const std::vector<std::string> kTwoRefused = {"--fault", "nak:WC:20", "--fault", "nak:WC:30"};

TEST(LoadAllFailedCli, EveryFailedRegisterIsNamed) {
  SimBoard board(kTwoRefused);
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"load-all"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(
      run.out.ends_with("Load All: 50 written, 2 failed, first failed: PA05, also failed: PA0A\r\n"
                        "status: Load All Fail: 2 of 52 registers not written: PA05, PA0A\n"))
      << run.out;
  // The board refused exactly those frames: the page writes of PA05 and PA0A.
  const std::vector<std::string> frames = board.Frames();
  const std::vector<std::string> replies = board.Replies();
  std::vector<std::string> refused;
  for (size_t i = 0; i < frames.size() && i < replies.size(); ++i) {
    if (replies[i] == "$\x15\r") refused.push_back(frames[i]);
  }
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_TRUE(refused[0].starts_with("$WC08")) << refused[0];
  EXPECT_TRUE(refused[1].starts_with("$WC08")) << refused[1];
}

TEST(LoadAllFailedCli, JsonListsTheFailedRegistersAloneAndWithEach) {
  SimBoard faulty(kTwoRefused), good;
  ASSERT_TRUE(faulty.Ready() && good.Ready());
  const CliRun alone = faulty.Cli({"load-all", "--json"});
  EXPECT_EQ(alone.code, 1);
  const json object = json::parse(alone.out);
  EXPECT_EQ(object.at("ok"), false);
  EXPECT_EQ(object.at("failed"), json::parse(R"(["PA05","PA0A"])"));

  SimBoard again(kTwoRefused);
  ASSERT_TRUE(again.Ready());
  const CliRun each =
      RunCli({"load-all", "--each", "--json", "--port", good.Link(), "--port", again.Link()});
  EXPECT_EQ(each.code, 1);
  std::istringstream lines(each.out);
  std::vector<json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].at("failed"), json::array());
  EXPECT_EQ(objects[1].at("failed"), json::parse(R"(["PA05","PA0A"])"));
}

}  // namespace
}  // namespace rfreg::testing
