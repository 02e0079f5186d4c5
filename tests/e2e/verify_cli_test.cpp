// SPDX-License-Identifier: GPL-3.0-or-later
// read-all and verify against rfreg-sim on a pty: a bit the simulated chip gets
// wrong (--fault flip=REG:BIT) is named as exactly its register and field, and the
// JSON parsed back holds what the board's trace shows it sent.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

using nlohmann::json;

// The start-up settings as a file, beside the board's trace.
std::string StartupFile(const SimBoard& board) {
  const std::string path = board.Dir() + "/startup.cfg";
  EXPECT_EQ(RunCli({"defaults", "-o", path}).code, 0);
  return path;
}

// The reply the board sent to the last `frame` (without CR).
std::string ReplyTo(const SimBoard& board, const std::string& frame) {
  const std::vector<std::string> frames = board.Frames();
  const std::vector<std::string> replies = board.Replies();
  std::string reply;
  for (size_t i = 0; i < frames.size() && i < replies.size(); ++i) {
    if (frames[i] == frame + "\r") reply = replies[i];
  }
  return reply;
}

TEST(VerifyCli, AFlippedBitIsNamedAsItsRegisterAndField) {
  SimBoard board({"--fault", "flip=00:10"});
  ASSERT_TRUE(board.Ready());
  const std::string file = StartupFile(board);
  ASSERT_EQ(board.Cli({"load-all"}).code, 0);
  // The simulated chip says it inverted the bit of the write of 00.
  const std::string trace = ReadText(board.Dir() + "/trace");
  EXPECT_NE(trace.find("> $WC000020\\x0D (flip=00:10)"), std::string::npos) << trace;

  const size_t mark = board.Frames().size();
  const CliRun text = board.Cli({"verify", file});
  EXPECT_EQ(text.code, 1) << text.err;
  EXPECT_EQ(text.out,
            "Read All: 25 read, 0 failed\r\n"
            "Verify: 1 register differs from the image\r\n"
            " > [00] System clock: image 0x0020, chip 0x0420\r\n"
            "   SDR[6:0]: image 0 [0000000], chip 2 [0000010]\r\n"
            "status: Verify Fail: 1 register differs\n");
  EXPECT_EQ(ReplyTo(board, "$RC00"), "$0420\r");
  // Verify only reads: its frames are reads and the page selects before them.
  for (const std::string& f : board.FramesSince(mark + kScanFrames.size())) {
    EXPECT_TRUE(f.starts_with("$RC") || f.starts_with("$RB") || f.starts_with("$WC07")) << f;
  }

  const CliRun run = board.Cli({"verify", file, "--json"});
  EXPECT_EQ(run.code, 1) << run.err;
  const json object = json::parse(run.out);
  EXPECT_EQ(object.at("ok"), false);
  EXPECT_EQ(object.at("status"), "Verify Fail: 1 register differs");
  EXPECT_EQ(object.at("matches"), false);
  EXPECT_EQ(object.at("failed"), json::array());
  EXPECT_EQ(object.at("differing"), json::parse(R"([{"register":"00","image":32,"chip":1056,
      "fields":[{"field":"SDR[6:0]","image":0,"chip":2,"image_text":"0 [0000000]",
                 "chip_text":"2 [0000010]"}]}])"));
}

// The byte pages in a session of their own (what Load All wrote is not known): PB09
// and PB0A read as their bytes, PB0E as the word of its last two bytes.
TEST(VerifyCli, AFlippedBitOfAByteStringPageIsNamedAsItsByte) {
  const std::string z30(30, '0');
  const struct {
    std::string flip;
    std::string reply;  // the chip's answer to the page's read
    std::string lines;
    std::string json;
  } cases[] = {
      {"flip=PB09:0", "$" + z30 + "01\r",
       " > [PB09] CCM2: image 0x" + z30 + "00, chip 0x" + z30 +
           "01\r\n"
           "   b[7:0]: image 0 [00000000], chip 1 [00000001]\r\n",
       R"([{"register":"PB09","image":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
           "chip":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],
           "fields":[{"field":"b[7:0]","image":0,"chip":1,"image_text":"0 [00000000]",
                      "chip_text":"1 [00000001]"}]}])"},
      {"flip=PB0A:5", "$" + z30 + "20\r",
       " > [PB0A] CCM3: image 0x" + z30 + "00, chip 0x" + z30 +
           "20\r\n"
           "   b[7:0]: image 0 [00000000], chip 32 [00100000]\r\n",
       R"([{"register":"PB0A","image":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
           "chip":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,32],
           "fields":[{"field":"b[7:0]","image":0,"chip":32,"image_text":"0 [00000000]",
                      "chip_text":"32 [00100000]"}]}])"},
      {"flip=PB0E:3", "$0008\r",
       " > [PB0E] BTN_CMD: image 0x000000, chip 0x000008\r\n"
       "   Button_One: image 0 [00000000], chip 8 [00001000]\r\n",
       R"([{"register":"PB0E","image":0,"chip":8,
           "fields":[{"field":"Button_One","image":0,"chip":8,"image_text":"0 [00000000]",
                      "chip_text":"8 [00001000]"}]}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flip);
    SimBoard board({"--fault", c.flip});
    ASSERT_TRUE(board.Ready());
    const std::string file = StartupFile(board);
    ASSERT_EQ(board.Cli({"load-all"}).code, 0);
    const CliRun text = board.Cli({"verify", file});
    EXPECT_EQ(text.code, 1) << text.err;
    EXPECT_EQ(text.out,
              "Read All: 25 read, 0 failed\r\nVerify: 1 register differs from the image\r\n" +
                  c.lines + "status: Verify Fail: 1 register differs\n");
    const std::vector<std::string> replies = board.Replies();
    EXPECT_NE(std::find(replies.begin(), replies.end(), c.reply), replies.end());
    const CliRun run = board.Cli({"verify", file, "--json"});
    EXPECT_EQ(json::parse(run.out).at("differing"), json::parse(c.json)) << run.out;
  }
}

TEST(VerifyCli, AChipThatHoldsTheSettingsPasses) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const std::string file = StartupFile(board);
  ASSERT_EQ(board.Cli({"load-all"}).code, 0);
  const CliRun run = board.Cli({"verify", file});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Read All: 25 read, 0 failed\r\nVerify: no register differs from the image\r\n"
            "status: Verify Completed: no register differs\n");
  const json object = json::parse(board.Cli({"verify", file, "--json"}).out);
  EXPECT_EQ(object.at("ok"), true);
  EXPECT_EQ(object.at("matches"), true);
  EXPECT_EQ(object.at("differing"), json::array());
}

TEST(VerifyCli, UsageAndFileErrorsSendNothing) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const CliRun noFile = board.Cli({"verify"});
  EXPECT_EQ(noFile.code, 2);
  const CliRun missing = board.Cli({"verify", board.Dir() + "/none.cfg"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.cfg"), std::string::npos) << missing.err;
  EXPECT_TRUE(board.Frames().empty());
}

TEST(ReadAllCli, RegistersAsDataAndEveryFailedReadNamed) {
  // The third read frame is 0B's; each run on a board of its own, which counts anew.
  const std::vector<std::string> fault = {"--fault", "nak:RC:3"};
  SimBoard textBoard(fault), jsonBoard(fault);
  ASSERT_TRUE(textBoard.Ready() && jsonBoard.Ready());
  const CliRun text = textBoard.Cli({"read-all"});
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(
      text.out,
      "Read All: 24 read, 1 failed: 0B\r\nstatus: Read All Fail: 1 of 25 registers not read\n");
  const CliRun run = jsonBoard.Cli({"read-all", "--json"});
  EXPECT_EQ(run.code, 1);
  const json object = json::parse(run.out);
  EXPECT_EQ(object.at("ok"), false);
  EXPECT_EQ(object.at("failed"), json::parse(R"(["0B"])"));
  const json& registers = object.at("registers");
  ASSERT_EQ(registers.size(), 24u);
  EXPECT_EQ(registers[0].at("register"), "00");
  EXPECT_EQ(registers[2].at("register"), "0C");
  // 0E's value is the word the board answered, and its fields are decoded from it.
  const json& calibration = registers[3];
  EXPECT_EQ(calibration.at("register"), "0E");
  const std::string reply = ReplyTo(jsonBoard, "$RC0E");
  ASSERT_EQ(reply.size(), 6u);
  EXPECT_EQ(calibration.at("value"), std::stoi(reply.substr(1, 4), nullptr, 16));
  EXPECT_TRUE(calibration.at("fields").contains("FB[3:0]"));
  // A page read as bytes gives the bytes the board sent.
  EXPECT_EQ(registers[18].at("register"), "PB09");
  std::vector<int> bytes;
  const std::string page = ReplyTo(jsonBoard, "$RB0910");
  for (size_t i = 1; i + 2 < page.size(); i += 2)
    bytes.push_back(std::stoi(page.substr(i, 2), nullptr, 16));
  EXPECT_EQ(registers[18].at("bytes").get<std::vector<int>>(), bytes);
  EXPECT_EQ(bytes.size(), 16u);
}

TEST(VerifyCli, EachBoardGetsItsOwnVerdict) {
  SimBoard good, flipped({"--fault", "flip=PA0F:0"});
  ASSERT_TRUE(good.Ready() && flipped.Ready());
  const std::string file = StartupFile(good);
  for (const SimBoard* b : {&good, &flipped}) ASSERT_EQ(b->Cli({"load-all"}).code, 0);
  const CliRun text =
      RunCli({"verify", file, "--each", "--port", good.Link(), "--port", flipped.Link()});
  EXPECT_EQ(text.code, 1) << text.err;
  EXPECT_EQ(text.out, good.Link() + ": ok: Verify Completed: no register differs\n" +
                          flipped.Link() + ": failed: Verify Fail: 1 register differs\n");
  const CliRun run =
      RunCli({"verify", file, "--each", "--json", "--port", good.Link(), "--port", flipped.Link()});
  std::istringstream lines(run.out);
  std::vector<json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].at("matches"), true);
  EXPECT_EQ(objects[1].at("matches"), false);
  const json& differing = objects[1].at("differing");
  ASSERT_EQ(differing.size(), 1u);
  EXPECT_EQ(differing[0].at("register"), "PA0F");
  EXPECT_EQ(differing[0].at("fields").size(), 1u);
  EXPECT_EQ(differing[0].at("fields")[0].at("field"), "ENCAL");
}

}  // namespace
}  // namespace rfreg::testing
