// SPDX-License-Identifier: GPL-3.0-or-later
// `write REG VALUE`: the value typed on the command line goes out in the frames the
// row's write sends, and the chip holds it; a value that does not fit is refused
// before any frame.
#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

struct ValueCase {
  std::string reg, value;
  std::vector<std::string> writeFrames;  // after the scan, without CR
  std::string log;
  std::string status;
  std::vector<std::string> readFrames;  // `read REG` afterwards
  std::string readReply;                // what the chip answered to the last of them
};

const std::vector<ValueCase> kValues = {
    {"0B",
     "1234",
     {"$WC0B1234"},
     " > Load to Address(11)   0x1234h\r\n ... Ok\r\n",
     "Write Register Completed",
     {"$RC0B"},
     "$1234\r"},
    {"PA06",
     "fe",
     {"$WC076000", "$WC0800FE"},
     " > Load to Address Page A(6)   0x00FEh\r\n ... Ok\r\n",
     "Write Register Completed",
     {"$WC076000", "$RC08"},
     "$00FE\r"},
    {"PB09",
     "0102030405060708090a0B0C0D0E0F10",
     {"$WC070480", "$WB09100102030405060708090A0B0C0D0E0F10"},
     " > Load to Address B(9)   0x0102030405060708090A0B0C0D0E0F10h\r\n ... Ok\r\n",
     "Write Bytes Register...",
     {"$WC070480", "$RB0910"},
     "$0102030405060708090A0B0C0D0E0F10\r"},
    {"PB0E",
     "abc",
     {"$WC070700", "$WB0903000ABC"},
     " > Load to Address B(14)   0x000ABCh\r\n ... Ok\r\n",
     "Write Bytes Register...",
     {"$WC070700", "$RC09"},
     "$0ABC\r"},
};

TEST(WriteValueCli, TypedValueReachesTheChip) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.reg + " " + c.value);
    size_t mark = board.Frames().size();
    const CliRun write = board.Cli({"write", c.reg, c.value});
    EXPECT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.out, c.log + "status: " + c.status + "\n");
    std::vector<std::string> expected = kScanFrames;
    for (const std::string& f : c.writeFrames) expected.push_back(f + "\r");
    EXPECT_EQ(board.FramesSince(mark), expected);

    mark = board.Frames().size();
    const CliRun read = board.Cli({"read", c.reg});
    EXPECT_EQ(read.code, 0) << read.err;
    expected = kScanFrames;
    for (const std::string& f : c.readFrames) expected.push_back(f + "\r");
    EXPECT_EQ(board.FramesSince(mark), expected);
    ASSERT_FALSE(board.Replies().empty());
    EXPECT_EQ(board.Replies().back(), c.readReply);
  }
}

TEST(WriteValueCli, ValueThatDoesNotFitIsRefusedBeforeAnyFrame) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  struct Refusal {
    std::string reg, value, message;
  };
  const std::vector<Refusal> refusals = {
      {"0A", "12345", "value 12345 does not fit register 0A (1 to 4 hex digits)"},
      {"0A", "12G4", "value 12G4 does not fit register 0A (1 to 4 hex digits)"},
      {"0A", "0x12", "value 0x12 does not fit register 0A (1 to 4 hex digits)"},
      {"PA05", "", "value  does not fit register PA05 (1 to 4 hex digits)"},
      {"PB0E", "1234567", "value 1234567 does not fit register PB0E (1 to 6 hex digits)"},
      {"PB0C", std::string(35, '1'),
       "value " + std::string(35, '1') + " does not fit register PB0C (1 to 34 hex digits)"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.reg + " " + r.value);
    const CliRun run = board.Cli({"write", r.reg, r.value});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "rfreg-cli: " + r.message + "\n");
  }
  EXPECT_TRUE(board.Frames().empty());
}

// The first and the third register write refused: 0A itself, then PA06 after its page
// select went through. The log says so beside the failed status, and the chip kept
// what it held, as a read of PA06 shows.
TEST(WriteValueCli, AWriteTheBoardRefusedIsLoggedAsFailed) {
  SimBoard board({"--fault", "nak:WC:1", "--fault", "nak:WC:3"});
  ASSERT_TRUE(board.Ready());
  const CliRun main = board.Cli({"write", "0A", "1234"});
  EXPECT_EQ(main.code, 1);
  EXPECT_EQ(main.out,
            " > Load to Address(10)   0x1234h\r\n ... Fail: not acknowledged\r\n"
            "status: Write Control Register Fail...\n");
  const CliRun page = board.Cli({"write", "PA06", "FE"});
  EXPECT_EQ(page.code, 1);
  EXPECT_EQ(page.out,
            " > Load to Address Page A(6)   0x00FEh\r\n ... Fail: not acknowledged\r\n"
            "status: Write Control Register Fail...\n");
  const size_t mark = board.Frames().size();
  ASSERT_EQ(board.Cli({"read", "PA06"}).code, 0);
  EXPECT_EQ(board.FramesSince(mark), WithCr({"$T", "$D1", "$WC076000", "$RC08"}));
  EXPECT_EQ(board.Replies().back(), "$0000\r");
}

}  // namespace
}  // namespace rfreg::testing
