// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli --each without a pty: the in-process simulated board, and the board
// lists that are refused before any board is contacted.
#include <nlohmann/json.hpp>

#include "cli_run.h"

namespace rfreg::testing {
namespace {

class EachCli : public CliFolder {};

TEST_F(EachCli, BoardListsAndTheirOutcomes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"id-read", "--each", "--sim"},
       0,
       "sim: ok: Read ID Completed\n",
       "sim: Device Detected on sim\n"},
      {{"reset", "--each", "--sim", "--json"},
       0,
       "{\"port\":\"sim\",\"ok\":true,\"status\":\"Reset Radio Completed\",\"log\":\" > Reset "
       "RF...\\r\\n ... Ok\\r\\n\"}\n",
       "sim: Device Detected on sim\n"},
      {{"load-all", "--each"},
       2,
       "",
       "rfreg-cli: --each runs on the boards named with --port (or --sim); none was named\n"},
      {{"load-all", "--each", "--port", "nowhere", "--sim", "--port", "nowhere"},
       2,
       "",
       "rfreg-cli: the board on /dev/nowhere is named twice\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const CliOutcome r = Cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// The command's own JSON goes beside the board's members, whole: an Init. RF record
// keeps its own "ok" (the calibration's) next to the board's.
TEST_F(EachCli, OwnJsonKeepsEveryMember) {
  const CliOutcome r = Cli({"init-rf", "--each", "--sim", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json object = nlohmann::json::parse(r.out);
  EXPECT_EQ(object.at("port"), "sim");
  EXPECT_EQ(object.at("ok"), true);
  const nlohmann::json& record = object.at("result");
  EXPECT_EQ(record.at("rf_mhz"), 433.2);
  EXPECT_EQ(record.at("ok"), true);
  EXPECT_EQ(record.size(), 10u);
}

}  // namespace
}  // namespace rfreg::testing
