// SPDX-License-Identifier: GPL-3.0-or-later
// read, id-read and fifo-read with --json: the data read back as numbers beside the
// board object's log, parsed back and held against what the simulated chip sent.
#include <nlohmann/json.hpp>

#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

using nlohmann::json;

// The bytes of a data reply "$<hex>\r".
std::vector<int> ReplyBytes(const std::string& reply) {
  std::vector<int> out;
  for (size_t i = 1; i + 1 < reply.size() && reply[i] != '\r'; i += 2)
    out.push_back(std::stoi(reply.substr(i, 2), nullptr, 16));
  return out;
}

json ParseOne(const CliRun& run) {
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  return json::parse(run.out);
}

TEST(ReadJsonCli, RegisterValueAndReadBackFields) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  // The IF filter bank calibration leaves FB 8 in 0x0E's read-back.
  ASSERT_EQ(board.Cli({"write", "0F", "0002"}).code, 0);
  const CliRun text = board.Cli({"read", "0E"});
  const CliRun run = board.Cli({"read", "0E", "--json"});
  EXPECT_EQ(run.code, 0) << run.err;
  const json object = ParseOne(run);
  EXPECT_EQ(board.Replies().back(), "$0008\r");
  EXPECT_EQ(object.at("ok"), true);
  EXPECT_EQ(object.at("status"), "Read Register Completed");
  // The log is the one the command prints without --json.
  EXPECT_EQ(object.at("log").get<std::string>() + "status: Read Register Completed\n", text.out);
  EXPECT_EQ(object.at("register"), "0E");
  EXPECT_EQ(object.at("value"), 8);
  EXPECT_EQ(object.at("fields"), json::parse(R"({"FB[3:0]":8,"FBCF":0,"VB[2:0]":0,"VBCF":0,
                                                 "DVT[1:0]":0,"FCD[4:0]":0})"));
  // Fields in the order the log lists them.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(run.out);
  std::vector<std::string> order;
  for (const auto& [key, value] : ordered.at("fields").items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"FB[3:0]", "FBCF", "VB[2:0]", "VBCF", "DVT[1:0]",
                                             "FCD[4:0]"}));
}

TEST(ReadJsonCli, PageWordAndBytePage) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  ASSERT_EQ(board.Cli({"write", "PA06", "BEEF"}).code, 0);
  const CliRun word = board.Cli({"read", "PA06", "--json"});
  EXPECT_EQ(word.code, 0) << word.err;
  EXPECT_EQ(board.Replies().back(), "$BEEF\r");
  const json w = ParseOne(word);
  EXPECT_EQ(w.at("register"), "PA06");
  EXPECT_EQ(w.at("value"), 0xBEEF);
  EXPECT_EQ(w.at("fields"), json::parse(R"({"MGC[1:0]":3,"LGC[1:0]":3})"));

  ASSERT_EQ(board.Cli({"write", "PB09", "00112233445566778899AABBCCDDEEFF"}).code, 0);
  const CliRun bytes = board.Cli({"read", "PB09", "--json"});
  EXPECT_EQ(bytes.code, 0) << bytes.err;
  const json b = ParseOne(bytes);
  EXPECT_EQ(b.at("register"), "PB09");
  EXPECT_EQ(b.at("bytes").get<std::vector<int>>(), ReplyBytes(board.Replies().back()));
  EXPECT_EQ(b.at("bytes").get<std::vector<int>>(),
            (std::vector<int>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                              0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  EXPECT_FALSE(b.contains("value"));
}

TEST(ReadJsonCli, IdAndFifoBytes) {
  const std::string fifo = TempDirectory() + "/rx.txt";
  std::ofstream(fifo) << "01\n02\nFE\n";
  SimBoard board({"--id", "A1B2C3D4E5F60718", "--rx-fifo", fifo});
  ASSERT_TRUE(board.Ready());
  const CliRun id = board.Cli({"id-read", "--json"});
  EXPECT_EQ(id.code, 0) << id.err;
  const json i = ParseOne(id);
  EXPECT_EQ(i.at("status"), "Read ID Completed");
  // The start-up IDL asks for four bytes.
  EXPECT_EQ(i.at("id").get<std::vector<int>>(), (std::vector<int>{0xA1, 0xB2, 0xC3, 0xD4}));

  const CliRun rx = board.Cli({"fifo-read", "--json"});
  EXPECT_EQ(rx.code, 0) << rx.err;
  const json f = ParseOne(rx);
  std::vector<int> expected(64, 0);
  expected[0] = 1;
  expected[1] = 2;
  expected[2] = 0xFE;
  EXPECT_EQ(f.at("fifo").get<std::vector<int>>(), expected);
  std::filesystem::remove(fifo);
}

// A read the board refuses: exit code and messages as without --json, "ok" false and
// no data.
TEST(ReadJsonCli, FailedReadsCarryNoData) {
  SimBoard board({"--fault", "nak:RC", "--fault", "nak:RI", "--fault", "nak:RF"});
  ASSERT_TRUE(board.Ready());
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"read", "0B"}, {"id-read"}, {"fifo-read"}}) {
    SCOPED_TRACE(command.front());
    CliRun text = board.Cli(command);
    std::vector<std::string> withJson = command;
    withJson.push_back("--json");
    const CliRun run = board.Cli(withJson);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.code, text.code);
    EXPECT_EQ(run.err, text.err);
    const json object = ParseOne(run);
    EXPECT_EQ(object.at("ok"), false);
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"log", "ok", "port", "status"}));
  }
}

}  // namespace
}  // namespace rfreg::testing
