// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>

#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class FifoDataTest : public OpsTest {
 protected:
  // Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement,
  // so the file is complete before its path is returned.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The 64 lines hold 00 to 3F in two hex digits, so byte i equals i.
  std::string Hex64Lines() {
    std::string text;
    for (int i = 0; i < 64; ++i) text += *HexValueText(i, 2) + "\r\n";
    return text + "FF\r\n";  // a 65th line, ignored
  }
};

struct FileCase {
  std::string text;
  std::vector<std::pair<int, int>> bytes;  // index, expected value
};

TEST_F(FifoDataTest, LoadFileReadsOneHexByteALine) {
  // Each case starts from a buffer filled with 0x77, so any byte the file does not set still reads
  // 0x77.
  const std::vector<FileCase> cases = {
      // Either case, an optional 0x, an empty line gives 0.
      {"A5\r\n5a\r\n\r\n0x3C\r\n", {{0, 0xA5}, {1, 0x5A}, {2, 0x00}, {3, 0x3C}, {4, 0x77}}},
      // A value above 255 leaves its byte; the next line goes to the next index.
      {"1F0\r\n22\r\n", {{0, 0x77}, {1, 0x22}}},
      // The largest byte, and the first value above it.
      {"FF\r\n100\r\n", {{0, 0xFF}, {1, 0x77}}},
      // Plain LF line ends and a last line without one.
      {"01\n02", {{0, 0x01}, {1, 0x02}, {2, 0x77}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.text);
    ops.protocol().TxFifoData.fill(0x77);
    std::string error;
    ASSERT_TRUE(ops.LoadFifoFile(WriteFile("fifo.txt", c.text), &error)) << error;
    for (auto [i, v] : c.bytes) EXPECT_EQ(ops.protocol().TxFifoData[static_cast<size_t>(i)], v);
  }
}

// A missing path and a folder both fail with a reason, and the buffer keeps its 0x77 fill.
TEST_F(FifoDataTest, UnreadableFileLoadsNothingAndSaysWhy) {
  ops.protocol().TxFifoData.fill(0x77);
  const std::string missing = ::testing::TempDir() + "/no-such-fifo.txt";
  std::string error;
  EXPECT_FALSE(ops.LoadFifoFile(missing, &error));
  EXPECT_EQ(error, "Cannot open \"" + missing + "\": No such file or directory");
  EXPECT_FALSE(ops.LoadFifoFile(::testing::TempDir(), &error));
  EXPECT_NE(error.find("it is a folder"), std::string::npos);
  EXPECT_EQ(ops.protocol().TxFifoData[0], 0x77);

  // Through the dialog: a clear message box.
  host.dialogAnswer = missing;
  ops.LoadFifoFileDialog();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Cannot open \"" + missing + "\": No such file or directory");
  EXPECT_EQ(ops.LastResult(), OpResult::FileError);
}

TEST_F(FifoDataTest, DialogIsOfferedAsTextFilesAndCancelChangesNothing) {
  ops.protocol().TxFifoData.fill(0x77);
  ops.programFolder = "/opt/rfreg";
  // No answer is scripted, so the dialog ends with a Cancelled result and the buffer unchanged.
  ops.LoadFifoFileDialog();
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].title, "Open");
  EXPECT_EQ(host.dialogs[0].filter, kFifoFileFilter);
  EXPECT_EQ(host.dialogs[0].initialFolder, "/opt/rfreg");
  EXPECT_FALSE(host.dialogs[0].save);
  EXPECT_EQ(ops.LastResult(), OpResult::Cancelled);
  EXPECT_EQ(ops.protocol().TxFifoData[0], 0x77);
}

TEST_F(FifoDataTest, WriteSendsFourPacketsThenTheFifoCommand) {
  Connect();
  host.dialogAnswer = WriteFile("ramp.txt", Hex64Lines());
  ops.LoadFifoFileDialog();
  ASSERT_EQ(ops.LastResult(), OpResult::Ok);
  ops.WriteTxFifo();
  // The 64 bytes go in four packets numbered 1 to 4, sixteen bytes each as two hex digits,
  // followed by "$WF".
  EXPECT_EQ(
      Frames(),
      Cr({"$F1000102030405060708090A0B0C0D0E0F", "$F2101112131415161718191A1B1C1D1E1F",
          "$F3202122232425262728292A2B2C2D2E2F", "$F4303132333435363738393A3B3C3D3E3F", "$WF"}));
  EXPECT_EQ(panel.Status(), "Write TX FIFO Completed");
  EXPECT_EQ(panel.Log(), " > Tx FIFO Reset Pointer\r\n ... Ok\r\n");
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"busy 1", "fifo write 0", "fifo write 1", "busy 0"}));
  // The last file byte, 0x3F, reaches the board at index 63.
  EXPECT_EQ(board->TxFifo()[63], 0x3F);
}

TEST_F(FifoDataTest, ReadFetchesSixtyFourBytesIntoTheLog) {
  Connect();
  ops.ReadRxFifo();
  // The read sends "$RF" and then fetches packets 5 to 8. The simulated board's bytes here are
  // 0xC0 plus the index, logged one per line.
  EXPECT_EQ(Frames(), Cr({"$RF", "$F5", "$F6", "$F7", "$F8"}));
  EXPECT_EQ(panel.Status(), "Read RX FIFO Completed");
  std::string expected = " > Read RX FIFO...\r\n\r\n";
  for (int i = 0; i < 64; ++i) expected += "0x" + *HexValueText(0xC0 + i, 2) + "\r\n";
  EXPECT_EQ(panel.Log(), expected + " ... Ok\r\n");
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"busy 1", "fifo read 0", "fifo read 1", "busy 0"}));
}

TEST_F(FifoDataTest, ReadShowsTwoDigitsForSmallBytes) {
  sim::Options o;
  o.rxFifo.assign(64, 0);
  o.rxFifo[0] = 0x05;
  o.rxFifo[1] = 0xAB;
  Connect(o);
  ops.ReadRxFifo();
  // The 34 characters cover the header, the blank line and the first two bytes, so 0x05 must
  // appear with its leading zero.
  EXPECT_EQ(panel.Log().substr(0, 34), " > Read RX FIFO...\r\n\r\n0x05\r\n0xAB\r\n");
}

TEST_F(FifoDataTest, FailedPacketStopsTheTransfer) {
  sim::Options o;
  o.faults = {{sim::Fault::Silent, "F", 2}};
  Connect(o);
  ops.ReadRxFifo();
  // The fault stops the read after "$F6", so "$F7" and "$F8" are never sent, the log is emptied
  // and the status shows the failure.
  EXPECT_EQ(Frames(), Cr({"$RF", "$F5", "$F6"}));
  EXPECT_EQ(panel.Status(), "Read RX FIFO Fail");
  EXPECT_EQ(panel.Log(), "");
  EXPECT_EQ(ops.protocol().RxFifoData[0], 0xC0);  // the first packet stays
  EXPECT_EQ(host.events.back(), "busy 0");
  EXPECT_EQ(host.events[host.events.size() - 2], "fifo read 1");

  // The same fault, applied to a write, stops it after two frames.
  Connect(o);
  ops.WriteTxFifo();
  EXPECT_EQ(Frames().size(), 2u);
  EXPECT_EQ(panel.Status(), "Write TX FIFO Fail");
}

}  // namespace
}  // namespace rfreg::testing
