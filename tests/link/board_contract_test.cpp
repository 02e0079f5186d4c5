// The protocol against the simulated board, once in-process and once end to end
// through a real pty served by the rfreg-sim program.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "link/protocol.h"
#include "link/qt_serial_link.h"
#include "link/sim_link.h"
#include "sim/board.h"
#include "sim/options.h"
#include "tests/support/sim_process.h"

namespace rfreg {
namespace {

using namespace std::chrono_literals;

enum class Wire { InProcess, Pty };

std::string WireName(const ::testing::TestParamInfo<Wire>& info) {
  return info.param == Wire::InProcess ? "InProcess" : "Pty";
}

class BoardContract : public ::testing::TestWithParam<Wire> {
 protected:
  BoardContract() : proto(byteRegs) {}

  // Starts a board with rfreg-sim's command-line options.
  void Start(const std::vector<std::string>& args = {}) {
    if (GetParam() == Wire::InProcess) {
      sim::Options options;
      for (size_t i = 0; i + 1 < args.size(); i += 2) {
        std::string error;
        if (args[i] == "--fault") {
          options.faults.push_back(*sim::ParseFault(args[i + 1], error));
        } else if (args[i] == "--disconnect-after") {
          options.disconnectAfter = std::stoi(args[i + 1]);
        }
      }
      board = std::make_unique<sim::Board>(options);
      link = std::make_unique<SimLink>(*board);
      ASSERT_TRUE(link->Open("sim"));
    } else {
#ifdef RFREG_SIM_PROGRAM
      std::vector<std::string> all = args;
      all.push_back("--no-pace");
      process = std::make_unique<testing::SimProcess>(RFREG_SIM_PROGRAM, all);
      ASSERT_FALSE(process->Path().empty());
      link = std::make_unique<QtSerialLink>();
      ASSERT_TRUE(link->Open(process->Path()));
#else
      GTEST_SKIP() << "rfreg-sim is not built";
#endif
    }
    proto.SetLink(link.get());
  }

  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto;
  std::unique_ptr<sim::Board> board;
  std::unique_ptr<testing::SimProcess> process;
  std::unique_ptr<SerialLink> link;
};

TEST_P(BoardContract, EveryCommandIsAcknowledged) {
  Start();
  const uint8_t id2[] = {0x12, 0x34};
  EXPECT_TRUE(proto.TestDevice());
  EXPECT_TRUE(proto.SendDeviceID(1));
  EXPECT_TRUE(proto.ResetRadio());
  EXPECT_TRUE(proto.ResetTxFifoPointer());
  EXPECT_TRUE(proto.ResetRxFifoPointer());
  EXPECT_TRUE(proto.SendStrobe(3));
  EXPECT_TRUE(proto.WriteCtrlReg(0x01, 0x1234));
  EXPECT_TRUE(proto.ReadCtrlReg(0x01));
  EXPECT_TRUE(proto.WriteId4(1, 2, 3, 4));
  EXPECT_TRUE(proto.WriteIdBytes(id2));
  EXPECT_TRUE(proto.ReadId4());
  EXPECT_TRUE(proto.ReadId8());
  for (int p = 1; p <= 4; ++p) EXPECT_TRUE(proto.WriteFifoPacket(p)) << p;
  EXPECT_TRUE(proto.WriteTxFifo());
  EXPECT_TRUE(proto.ReadRxFifo());
  for (int p = 5; p <= 8; ++p) EXPECT_TRUE(proto.ReadFifoData(p)) << p;
}

TEST_P(BoardContract, WrittenValuesReadBack) {
  Start();
  ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1A2B));
  ASSERT_TRUE(proto.ReadCtrlReg(0x01));
  EXPECT_EQ(proto.RegReadValue, 0x1A2B);

  // Page B 9 (16 key bytes) selected through 0x07.
  ASSERT_TRUE(proto.WriteCtrlReg(0x07, 9 << 7));
  for (size_t i = 0; i < 16; ++i) byteRegs[i] = static_cast<uint8_t>(0xF0 - 7 * i);
  const auto written = byteRegs;
  ASSERT_TRUE(proto.WriteByteReg(0x09, 16));
  byteRegs.fill(0);
  ASSERT_TRUE(proto.ReadByteReg(0x09, 16));
  EXPECT_EQ(byteRegs, written);

  const uint8_t id[] = {0x54, 0x75, 0xC5, 0x6A, 0x12, 0x34, 0x56, 0x78};
  ASSERT_TRUE(proto.WriteIdBytes(id));
  ASSERT_TRUE(proto.ReadId8());
  EXPECT_EQ(proto.IdCode,
            (std::array<int16_t, 9>{0x78, 0x56, 0x34, 0x12, 0x6A, 0xC5, 0x75, 0x54, 0}));
}

TEST_P(BoardContract, RxFifoComesBackInQuarters) {
  Start();
  ASSERT_TRUE(proto.ReadRxFifo());
  for (int p = 5; p <= 8; ++p) ASSERT_TRUE(proto.ReadFifoData(p)) << p;
  std::array<uint8_t, 64> expected{};
  const std::vector<uint8_t> fifo = sim::DefaultRxFifo();
  std::copy(fifo.begin(), fifo.end(), expected.begin());
  EXPECT_EQ(proto.RxFifoData, expected);
}

struct FaultCase {
  const char* fault;
  bool ok;  // whether ReadCtrlReg still succeeds
};

TEST_P(BoardContract, FaultyRepliesFailAndChangeNothing) {
  const std::vector<FaultCase> cases = {
      {"nak:RC", false},
      {"silent:RC", false},
      {"short:RC", false},
      {"garbage:RC", false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    Start({"--fault", c.fault});
    ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1A2B));
    proto.RegReadValue = 0x5555;
    EXPECT_EQ(proto.ReadCtrlReg(0x01), c.ok);
    EXPECT_EQ(proto.RegReadValue, 0x5555);
  }
}

TEST_P(BoardContract, NakAndSilenceFailAWrite) {
  for (const char* fault : {"nak:WC", "silent:WC", "short:WC", "garbage:WC"}) {
    SCOPED_TRACE(fault);
    Start({"--fault", fault});
    EXPECT_FALSE(proto.WriteCtrlReg(0x01, 0x1A2B));
    EXPECT_TRUE(proto.TestDevice());
  }
}

TEST_P(BoardContract, LateReplyNeverReachesTheNextCommand) {
  Start({"--fault", "late=70:RC:1"});
  ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1111));
  ASSERT_TRUE(proto.WriteCtrlReg(0x02, 0x2222));
  EXPECT_FALSE(proto.ReadCtrlReg(0x01));
  // Let the late reply arrive before the next command flushes it.
  std::this_thread::sleep_for(60ms);
  ASSERT_TRUE(proto.ReadCtrlReg(0x02));
  EXPECT_EQ(proto.RegReadValue, 0x2222);
  ASSERT_EQ(proto.RxFrame.size(), 6u);
  EXPECT_EQ(std::string(proto.RxFrame.begin(), proto.RxFrame.begin() + 5), "$2222");
}

TEST_P(BoardContract, HangUpFailsEveryLaterCommand) {
  Start({"--disconnect-after", "1"});
  EXPECT_TRUE(proto.TestDevice());
  // Give the server time to close its side.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(proto.ResetRadio());
  EXPECT_TRUE(link->HungUp());
  EXPECT_FALSE(proto.ResetRadio());
}

INSTANTIATE_TEST_SUITE_P(Wires, BoardContract, ::testing::Values(Wire::InProcess, Wire::Pty),
                         WireName);

}  // namespace
}  // namespace rfreg
