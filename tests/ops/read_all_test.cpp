// SPDX-License-Identifier: GPL-3.0-or-later
// Read All: the Read list read row by row through one busy-gated operation, the chip
// state learning each word, and one summary that names every row not read.
#include "ops/read_all.h"

#include <string>
#include <vector>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// Counts the progress a long operation reports, besides what RecordingHost records.
class StepHost : public RecordingHost {
 public:
  std::vector<std::string> steps;
  void SetStepCount(int done, int total) override {
    steps.push_back(std::to_string(done) + "/" + std::to_string(total));
  }
};

class ReadAllTest : public OpsTest {
 protected:
  const ChipRow& Chip(const char* id) const { return ops.Chip().Row(*FindRegisterById(id)); }
  static std::vector<std::string> Ids(const std::vector<const RegisterDesc*>& rows) {
    std::vector<std::string> out;
    for (const RegisterDesc* r : rows) out.push_back(RegisterId(*r));
    return out;
  }
  static std::vector<std::string> Ids(const std::vector<RowReading>& rows) {
    std::vector<std::string> out;
    for (const RowReading& r : rows) out.push_back(RegisterId(*r.reg));
    return out;
  }
};

TEST_F(ReadAllTest, ReadsEveryReadRowInListOrder) {
  std::vector<std::string> ids = Ids(ReadAllRows());
  EXPECT_EQ(ids, (std::vector<std::string>{"00",   "03",   "0B",   "0C",   "0E",   "0F",   "PA01",
                                           "PA03", "PA06", "PA07", "PA0A", "PA0B", "PA0C", "PA0F",
                                           "PB00", "PB03", "PB05", "PB06", "PB08", "PB09", "PB0A",
                                           "PB0B", "PB0D", "PB0E", "PB0F"}));
}

TEST_F(ReadAllTest, AGoodBoardIsReadWholeAndTheImageStaysAsItWas) {
  Connect();
  const RegisterImage before = panel.image;
  ops.ReadAll();
  const ReadAllOutcome& o = ops.LastReadAll();
  EXPECT_TRUE(o.Complete());
  EXPECT_EQ(o.total, 25);
  EXPECT_EQ(Ids(o.read), Ids(ReadAllRows()));
  EXPECT_EQ(panel.Status(), "Read All Completed");
  EXPECT_EQ(panel.Log(), "Read All: 25 read, 0 failed\r\n");
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
  EXPECT_EQ(host.events, (std::vector<std::string>{"busy 1", "busy 0"}));
  // The page selects a page read leaves in the image are put back.
  EXPECT_EQ(panel.image.MainReg, before.MainReg);
  // Each row holds what the simulated chip holds: the byte pages too, PB0E only in the
  // two bytes its word read shows.
  EXPECT_EQ(Chip("00").value, board->Main(0x00));
  EXPECT_EQ(Chip("0E").value, board->Main(0x0E));
  EXPECT_EQ(Chip("PA0F").value, board->PageA(15));
  EXPECT_EQ(Chip("PB0F").value, board->PageB(15));
  EXPECT_EQ(Chip("PA03").knowledge, ChipKnowledge::ReadBack);
  EXPECT_EQ(Chip("PB09").bytes, board->BytePage(9));
  EXPECT_EQ(Chip("PB09").knowledge, ChipKnowledge::AllFields);
  EXPECT_EQ(Chip("PB0E").knowledge, ChipKnowledge::ReadBack);
  // The words and bytes as the board sent them.
  EXPECT_EQ(o.read[4].word, board->Main(0x0E));
  EXPECT_EQ(o.read[19].bytes, board->BytePage(9));
  EXPECT_TRUE(o.read[18].bytes.empty());
  // One read frame for each main row; a page read goes through its page select.
  size_t reads = 0;
  for (const std::string& f : Frames()) reads += f.starts_with("$RC") || f.starts_with("$RB");
  EXPECT_EQ(reads, 25u);
}

TEST_F(ReadAllTest, AFailedReadLeavesItsRowUnknownAndIsNamed) {
  // The third and fifth read frames: 0B and 0E.
  Connect({.faults = {{sim::Fault::Nak, "RC", 3}, {sim::Fault::Silent, "RC", 5}}});
  ops.WriteRow(Group::Main, 0x0E);
  ASSERT_TRUE(Chip("0E").known);
  ops.ReadAll();
  const ReadAllOutcome& o = ops.LastReadAll();
  EXPECT_FALSE(o.Complete());
  EXPECT_FALSE(o.stopped);
  EXPECT_EQ(Ids(o.failed), (std::vector<std::string>{"0B", "0E"}));
  EXPECT_EQ(o.read.size(), 23u);
  EXPECT_FALSE(Chip("0B").known);
  EXPECT_FALSE(Chip("0E").known);
  EXPECT_TRUE(Chip("0C").known);
  EXPECT_EQ(panel.Status(), "Read All Fail: 2 of 25 registers not read");
  EXPECT_EQ(panel.Log(), "Read All: 23 read, 2 failed: 0B, 0E\r\n");
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

TEST_F(ReadAllTest, ABoardThatGoesAwayStopsReadAllWithWhatWasRead) {
  // Gone after the scan's frames and two more: 00 and 03 are read (a frame each), and
  // the port does not open again, so nothing more is tried.
  sim::Options options;
  Connect(options);
  const int scanFrames = static_cast<int>(board->FrameCount());
  options.disconnectAfter = scanFrames + 2;
  Connect(options);
  ops.ReadAll();
  const ReadAllOutcome& o = ops.LastReadAll();
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(Ids(o.read), (std::vector<std::string>{"00", "03"}));
  EXPECT_TRUE(o.failed.empty());
  EXPECT_EQ(panel.Log(),
            "Read All stopped: 2 of 25 registers read\r\nThe board on sim is lost\r\n");
  EXPECT_EQ(panel.Status(), "The board on sim is lost");
  EXPECT_FALSE(Chip("0B").known);
  EXPECT_EQ(ops.LastResult(), OpResult::Failed);
}

TEST_F(ReadAllTest, WithoutABoardNothingIsReadAndTheLogStays) {
  panel.SetLogText("old");
  ops.ReadAll();
  EXPECT_EQ(host.boxes,
            (std::vector<Box>{{"Invalid COMPort! Aborting...", "COMPort Error", MsgIcon::None}}));
  EXPECT_EQ(panel.Log(), "old");
  EXPECT_EQ(ops.LastResult(), OpResult::NoBoard);
}

TEST(ReadAllProgressTest, CountsEachRowOfTheReadList) {
  sim::Board board;
  Document document;
  StepHost host;
  Operations ops{document.panel(), host};
  ops.AutoScan({"sim"}, [&](const std::string& name) -> std::unique_ptr<SerialLink> {
    auto link = std::make_unique<SimLink>(board);
    if (!link->Open(name)) return nullptr;
    return link;
  });
  host.steps.clear();
  ops.ReadAll();
  ASSERT_EQ(host.steps.size(), 27u);
  EXPECT_EQ(host.steps.front(), "0/25");
  EXPECT_EQ(host.steps[1], "1/25");
  EXPECT_EQ(host.steps[25], "25/25");
  EXPECT_EQ(host.steps.back(), "0/0");
}

}  // namespace
}  // namespace rfreg::testing
