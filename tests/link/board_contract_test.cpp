// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol against the simulated board, once in-process and once end to end
// through a real pty served by the rfreg-sim program.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "link/protocol.h"
#include "link/qt_serial_link.h"
#include "link/sim_link.h"
#include "sim/board.h"
#include "sim/options.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_only_clock.h"

namespace rfreg {
namespace {

using namespace std::chrono_literals;

enum class Wire { InProcess, Pty };

std::string WireName(const ::testing::TestParamInfo<Wire>& info) {
  return info.param == Wire::InProcess ? "InProcess" : "Pty";
}

using testing::WaitOnlyClock;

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
      link = std::make_unique<SimLink>(*board, clock);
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
  WaitOnlyClock clock;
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

TEST_P(BoardContract, AReadTakesOnlyItsOwnWholeReply) {
  const std::vector<FaultCase> cases = {
      {"nak:RC", false},      {"silent:RC", false}, {"short:RC", false},   {"garbage:RC", false},
      {"crlf:RC", false},     {"echo:RC", false},   {"late=80:RC", false}, {"split=80:RC", false},
      {"flood=20:RC", false}, {"late=20:RC", true}, {"split=20:RC", true}, {"nak:RB", true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    Start({"--fault", c.fault});
    ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1A2B));
    proto.RegReadValue = 0x5555;
    EXPECT_EQ(proto.ReadCtrlReg(0x01), c.ok);
    EXPECT_EQ(proto.RegReadValue, c.ok ? 0x1A2B : 0x5555);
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
  // At once: the next command waits for the line to fall quiet by itself.
  ASSERT_TRUE(proto.ReadCtrlReg(0x02));
  EXPECT_EQ(proto.RegReadValue, 0x2222);
  ASSERT_EQ(proto.RxFrame.size(), 6u);
  EXPECT_EQ(std::string(proto.RxFrame.begin(), proto.RxFrame.begin() + 5), "$2222");
}

// One frame of a reply case, what the board sends for it ("" when the frame
// must not go out) and whether the command succeeds.
struct Step {
  std::string frame;
  bool ok;
  std::string boardSends;
};

struct ReplyCase {
  const char* name;
  std::vector<std::string> faults;
  std::vector<Step> steps;
};

std::string Noise(size_t n) {
  return std::string(n, static_cast<char>(sim::kNoiseByte));
}

// Runs a $WCaavvvv or $RCaa frame through the protocol.
bool RunFrame(BoardProtocol& proto, const std::string& frame) {
  const auto reg = static_cast<uint8_t>(std::stoi(frame.substr(3, 2), nullptr, 16));
  if (frame.substr(1, 2) == "RC") return proto.ReadCtrlReg(reg);
  return proto.WriteCtrlReg(reg, std::stoi(frame.substr(5, 4), nullptr, 16));
}

// Late, split, echoed and flooded replies: each command succeeds only on its own
// reply, and every byte the board sends for a frame is taken or discarded before
// the next frame goes out, never charged to it. Registers 01, 02 and 04 start at
// 0021, D800 and 0620.
TEST_P(BoardContract, EveryReplyIsChargedToItsOwnFrame) {
  const std::vector<ReplyCase> cases = {
      {"late ack, then a NAK",
       {"late=70:WC:2", "nak:WC:3"},
       {{"$WC011111\r", true, "$\x06\r"},
        {"$WC022222\r", false, "$\x06\r"},
        {"$WC033333\r", false, "$\x15\r"},
        {"$WC044444\r", true, "$\x06\r"}}},
      {"late data reply",
       {"late=70:RC:1"},
       {{"$RC01\r", false, "$0021\r"}, {"$RC02\r", true, "$D800\r"}}},
      {"late ack before a read",
       {"late=62:WC:1"},
       {{"$WC01ABCD\r", false, "$\x06\r"}, {"$RC01\r", true, "$ABCD\r"}}},
      {"split within the time-out",
       {"split=20:RC:1"},
       {{"$RC01\r", true, "$0021\r"}, {"$RC02\r", true, "$D800\r"}}},
      {"split across the time-out",
       {"split=70:RC:1"},
       {{"$RC01\r", false, "$0021\r"}, {"$RC02\r", true, "$D800\r"}}},
      {"CR LF after data",
       {"crlf:RC:1"},
       {{"$RC01\r", false, "$0021\r\n"}, {"$RC02\r", true, "$D800\r"}}},
      {"CR LF after an ack",
       {"crlf:WC:1"},
       {{"$WC01ABCD\r", false, "$\x06\r\n"}, {"$RC01\r", true, "$ABCD\r"}}},
      // A reply behind the echo: the line is out of step, and the operation ends.
      {"echo of a read",
       {"echo:RC:1"},
       {{"$RC01\r", false, "$RC01\r$0021\r"}, {"$RC02\r", false, ""}}},
      {"echo of a write",
       {"echo:WC:1"},
       {{"$WC01ABCD\r", false, "$WC01ABCD\r$\x06\r"}, {"$RC01\r", false, ""}}},
      // 200 ms of noise: the drain after the first read waits it out.
      {"flood shorter than a drain",
       {"flood=200:RC:1"},
       {{"$RC01\r", false, Noise(800)}, {"$RC02\r", true, "$D800\r"}}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& f : c.faults) args.insert(args.end(), {"--fault", f});
    Start(args);
    // What came from the board after each frame written, until the next one.
    std::vector<std::pair<std::string, std::string>> windows;
    proto.SetTrace([&](TraceDirection d, const Bytes& b) {
      const std::string bytes(b.begin(), b.end());
      if (d == TraceDirection::Sent) {
        windows.emplace_back(bytes, "");
      } else {
        ASSERT_FALSE(windows.empty()) << "bytes before any frame";
        windows.back().second += bytes;
      }
    });
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.frame);
      EXPECT_EQ(RunFrame(proto, step.frame), step.ok);
      if (step.ok) {
        EXPECT_EQ(std::string(proto.RxFrame.begin(), proto.RxFrame.end()), step.boardSends);
      }
      if (!step.boardSends.empty()) expected.emplace_back(step.frame, step.boardSends);
    }
    EXPECT_EQ(windows, expected);
  }
}

// Noise that outlasts two drains ends the operation: nothing more is sent, and the
// trouble says why.
TEST_P(BoardContract, AFloodEndsTheOperation) {
  Start({"--fault", "flood=1500:RC:1"});
  std::vector<std::string> sent;
  proto.SetTrace([&](TraceDirection d, const Bytes& b) {
    if (d == TraceDirection::Sent) sent.emplace_back(b.begin(), b.end());
  });
  proto.BeginOperation();
  EXPECT_FALSE(proto.ReadCtrlReg(0x01));
  EXPECT_FALSE(proto.ReadCtrlReg(0x02));
  EXPECT_FALSE(proto.ReadCtrlReg(0x04));
  EXPECT_EQ(sent, std::vector<std::string>{"$RC01\r"});
  EXPECT_EQ(proto.LineTrouble(), "the board does not stop sending: stopped after $RC01");
}

TEST_P(BoardContract, HangUpFailsEveryLaterCommand) {
  Start({"--disconnect-after", "1"});
  EXPECT_TRUE(proto.TestDevice());
  // Until the board's side has closed; the minute is only a hang guard.
  EXPECT_EQ(link->WaitForBytes(1, link->Now() + 60s, {}), 0u);
  EXPECT_FALSE(proto.ResetRadio());
  EXPECT_TRUE(link->HungUp());
  EXPECT_FALSE(proto.ResetRadio());
}

#ifdef RFREG_SIM_PROGRAM
// At 57600 baud the LF of a CR LF ending may come a byte time after the read has
// taken its reply, which was then exactly right (and the operation's end finds the
// LF); or in time, and the read fails. Either way no read gives a wrong value, and the LF
// never spoils the next reply.
TEST(PacedLine, CrLfEndingsNeverGiveAWrongValue) {
  testing::SimProcess sim(RFREG_SIM_PROGRAM, {"--baud", "57600", "--fault", "crlf:RC"});
  ASSERT_FALSE(sim.Path().empty());
  QtSerialLink link;
  ASSERT_TRUE(link.Open(sim.Path()));
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  proto.SetLink(&link);
  for (int i = 0; i < 8; ++i) {
    // Each read is an operation of its own: an LF after it fails it at its end.
    proto.BeginOperation();
    proto.RegReadValue = 0x5555;
    const bool ok = proto.ReadCtrlReg(0x02);
    EXPECT_EQ(proto.RegReadValue, ok ? 0xD800 : 0x5555);
    proto.EndOperation();
    // The LF of a read that passed is found at the end, unless it comes later still
    // (a busy machine); then the next operation finds it before its frame.
    if (!proto.LineTrouble().empty()) {
      EXPECT_EQ(proto.LineTrouble(), "unexpected bytes from the board after $RC02");
    }
  }
  // The write after the last LF gets its own ack.
  proto.BeginOperation();
  EXPECT_TRUE(proto.WriteCtrlReg(0x01, 0x1A2B));
}
#endif

INSTANTIATE_TEST_SUITE_P(Wires, BoardContract, ::testing::Values(Wire::InProcess, Wire::Pty),
                         WireName);

}  // namespace
}  // namespace rfreg
