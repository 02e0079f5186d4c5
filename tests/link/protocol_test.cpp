// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake_link.h"

namespace rfreg {
namespace {

using namespace std::chrono_literals;
using testing::B;
using testing::FakeLink;
using testing::Reply;
using testing::S;
using testing::Silence;

class ProtocolTest : public ::testing::Test {
 protected:
  ProtocolTest() : proto(byteRegs) {
    proto.SetLink(&link);
    proto.SetStatusSink([this](const std::string& text) { status.push_back(text); });
    proto.SetPump([] {});
    (void)link.Open("COM4");
    for (size_t i = 0; i < byteRegs.size(); ++i) byteRegs[i] = static_cast<uint8_t>(0xA0 + i);
    byteRegs[0] = 0x0A;
    byteRegs[1] = 0xFF;
    byteRegs[2] = 0x00;
    for (size_t i = 0; i < 64; ++i) proto.TxFifoData[i] = static_cast<uint8_t>(i);
  }

  std::array<uint8_t, 41> byteRegs{};
  FakeLink link;
  BoardProtocol proto;
  std::vector<std::string> status;
};

struct FrameCase {
  const char* name;
  std::function<bool(BoardProtocol&)> run;
  std::string frame;
  std::string runningText;  // "" = the status bar is left alone
  size_t threshold;
  std::chrono::milliseconds timeout;
  std::string reply;  // a reply the command accepts
};

const std::vector<FrameCase>& FrameCases() {
  static const std::vector<FrameCase> cases = {
      {"TestDevice", [](BoardProtocol& p) { return p.TestDevice(); }, "$T\r", "", 3, 50ms,
       "$\x06\r"},
      {"SendDeviceID1", [](BoardProtocol& p) { return p.SendDeviceID(1); }, "$D1\r",
       "Set Device ID..", 3, 50ms, "$\x06\r"},
      {"SendDeviceID11", [](BoardProtocol& p) { return p.SendDeviceID(11); }, "$DB\r",
       "Set Device ID..", 3, 50ms, "$\x06\r"},
      {"ResetRadio", [](BoardProtocol& p) { return p.ResetRadio(); }, "$S0\r", "Reset Radio...", 3,
       50ms, "$\x06\r"},
      {"ResetTxFifoPointer", [](BoardProtocol& p) { return p.ResetTxFifoPointer(); }, "$S1\r",
       "Reset FIFO TX Pointer...", 3, 50ms, "$\x06\r"},
      {"ResetRxFifoPointer", [](BoardProtocol& p) { return p.ResetRxFifoPointer(); }, "$S2\r",
       "Reset FIFO RX Pointer...", 3, 50ms, "$\x06\r"},
      {"SendStrobe7", [](BoardProtocol& p) { return p.SendStrobe(7); }, "$WS07\r", "Reset Radio...",
       3, 50ms, "$\x06\r"},
      {"WriteCtrlReg", [](BoardProtocol& p) { return p.WriteCtrlReg(0x0F, 0x1A2B); }, "$WC0F1A2B\r",
       "Write Control Register...", 3, 50ms, "$\x06\r"},
      {"WriteCtrlRegLeadingZeros", [](BoardProtocol& p) { return p.WriteCtrlReg(0x07, 0x00C0); },
       "$WC0700C0\r", "Write Control Register...", 3, 50ms, "$\x06\r"},
      {"ReadCtrlReg", [](BoardProtocol& p) { return p.ReadCtrlReg(0x0E); }, "$RC0E\r",
       "Read Control Register..", 6, 50ms, "$1A2B\r"},
      {"WriteByteReg3", [](BoardProtocol& p) { return p.WriteByteReg(0x09, 3); }, "$WB09030AFF00\r",
       "Write Bytes Register...", 3, 50ms, "$\x06\r"},
      {"WriteByteReg17", [](BoardProtocol& p) { return p.WriteByteReg(0x09, 17); },
       "$WB09110AFF00A3A4A5A6A7A8A9AAABACADAEAFB0\r", "Write Bytes Register...", 3, 50ms,
       "$\x06\r"},
      {"ReadByteReg16", [](BoardProtocol& p) { return p.ReadByteReg(0x09, 16); }, "$RB0910\r",
       "Read Control Register..", 34, 50ms, "$" + std::string(32, '1') + "\r"},
      {"ReadId4", [](BoardProtocol& p) { return p.ReadId4(); }, "$RI\r", "Read ID...", 10, 50ms,
       "$12345678\r"},
      {"ReadId8", [](BoardProtocol& p) { return p.ReadId8(); }, "$RH\r", "Read ID...", 18, 50ms,
       "$1234567890ABCDEF\r"},
      {"WriteId4", [](BoardProtocol& p) { return p.WriteId4(0x12, 0x34, 0xAB, 0xCD); },
       "$WI1234ABCD\r", "Write ID...", 3, 100ms, "$\x06\r"},
      {"WriteIdBytes2",
       [](BoardProtocol& p) {
         const uint8_t id[] = {0x54, 0x75};
         return p.WriteIdBytes(id);
       },
       "$WH5475\r", "Write ID...", 3, 100ms, "$\x06\r"},
      {"WriteIdBytes8",
       [](BoardProtocol& p) {
         const uint8_t id[] = {0x54, 0x75, 0xC5, 0x6A, 0x12, 0x34, 0x56, 0x78};
         return p.WriteIdBytes(id);
       },
       "$WH5475C56A12345678\r", "Write ID...", 3, 100ms, "$\x06\r"},
      {"WriteFifoPacket2", [](BoardProtocol& p) { return p.WriteFifoPacket(2); },
       "$F2101112131415161718191A1B1C1D1E1F\r", "Write TX FIFO...", 3, 50ms, "$\x06\r"},
      {"WriteTxFifo", [](BoardProtocol& p) { return p.WriteTxFifo(); }, "$WF\r", "Write TX FIFO...",
       3, 1000ms, "$\x06\r"},
      {"ReadRxFifo", [](BoardProtocol& p) { return p.ReadRxFifo(); }, "$RF\r", "Read RX FIFO ...",
       3, 1000ms, "$\x06\r"},
      {"ReadFifoData8", [](BoardProtocol& p) { return p.ReadFifoData(8); }, "$F8\r", "", 34, 100ms,
       "$" + std::string(32, '2') + "\r"},
  };
  return cases;
}

TEST_F(ProtocolTest, EveryCommandSendsItsFrameAndWaitsForItsReply) {
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.name);
    link.written.clear();
    link.waits.clear();
    status.clear();
    link.script.push_back(Reply(c.reply));

    EXPECT_TRUE(c.run(proto));
    ASSERT_EQ(link.written.size(), 1u);
    EXPECT_EQ(S(link.written[0]), c.frame);
    EXPECT_EQ(S(proto.TxFrame), c.frame);
    EXPECT_EQ(S(proto.RxFrame), c.reply);
    if (c.runningText.empty()) {
      EXPECT_TRUE(status.empty());
    } else {
      EXPECT_EQ(status, std::vector<std::string>{c.runningText});
    }
    // First a wait for the reply's first byte, whose time tells a reply from a stray,
    // then the wait for the whole reply.
    ASSERT_EQ(link.waits.size(), 2u);
    EXPECT_EQ(link.waits[0].n, 1u);
    EXPECT_EQ(link.waits[0].deadline - proto.CmdStartTick, c.timeout);
    EXPECT_EQ(link.waits[1].n, c.threshold);
    EXPECT_EQ(link.waits[1].deadline - proto.CmdStartTick, c.timeout);
    EXPECT_FALSE(link.waits[1].ranToDeadline);
  }
}

TEST_F(ProtocolTest, ReadsParseEitherCase) {
  link.script = {Reply("$1a2B\r")};
  ASSERT_TRUE(proto.ReadCtrlReg(0));
  EXPECT_EQ(proto.RegReadValue, 0x1A2B);
}

TEST_F(ProtocolTest, ReadByteRegFillsByteRegsFromIndexZero) {
  link.script = {Reply("$0aFF00\r")};
  byteRegs[0] = byteRegs[1] = byteRegs[2] = 0x55;
  ASSERT_TRUE(proto.ReadByteReg(0x09, 3));
  EXPECT_EQ(byteRegs[0], 0x0A);
  EXPECT_EQ(byteRegs[1], 0xFF);
  EXPECT_EQ(byteRegs[2], 0x00);
  EXPECT_EQ(byteRegs[3], 0xA3);
}

TEST_F(ProtocolTest, IdReadsFillFromIndexSevenDown) {
  proto.IdCode.fill(0x99);
  link.script = {Reply("$12345678\r")};
  ASSERT_TRUE(proto.ReadId4());
  EXPECT_EQ(proto.IdCode,
            (std::array<int16_t, 9>{0x99, 0x99, 0x99, 0x99, 0x78, 0x56, 0x34, 0x12, 0x99}));

  link.script = {Reply("$5475C56A12345678\r")};
  ASSERT_TRUE(proto.ReadId8());
  EXPECT_EQ(proto.IdCode,
            (std::array<int16_t, 9>{0x78, 0x56, 0x34, 0x12, 0x6A, 0xC5, 0x75, 0x54, 0x99}));
}

TEST_F(ProtocolTest, ReadFifoDataFillsItsQuarter) {
  proto.RxFifoData.fill(0xEE);
  std::string reply = "$";
  for (int i = 0; i < 16; ++i) reply += "C" + std::string(1, "0123456789ABCDEF"[i]);
  link.script = {Reply(reply + "\r")};
  ASSERT_TRUE(proto.ReadFifoData(8));
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(proto.RxFifoData[i], i < 48 ? 0xEE : 0xC0 + (i - 48)) << i;
  }
}

struct AckCase {
  const char* name;
  testing::Scripted reply;
  bool ok;
  bool ranToDeadline;
  std::string charged;  // what the command took as its reply
  // Another reply began behind a whole one: the line is out of step with its frames.
  bool outOfStep = false;
};

TEST_F(ProtocolTest, AcknowledgeReplies) {
  const std::vector<AckCase> cases = {
      {"ack", Reply("$\x06\r"), true, false, "$\x06\r"},
      {"any closing byte", Reply("$\x06X"), true, false, "$\x06X"},
      {"nak", Reply("$\x15\r"), false, false, "$\x15\r"},
      {"silence", Silence(), false, true, ""},
      {"ack without its closing byte", Reply("$\x06"), false, true, "$\x06"},
      {"dollar only", Reply("$"), false, true, "$"},
      // Nothing before a '$' can begin a reply: the wait goes on for one.
      {"first byte not $", Reply("#\x06\r"), false, true, ""},
      {"ack after the time-out", Reply("$\x06\r", 51), false, true, ""},
      {"CR LF", Reply("$\x06\r\n"), false, false, "$\x06\r\n"},
      {"two acks", Reply("$\x06\r$\x06\r"), false, false, "$\x06\r$\x06\r", true},
      {"echo, then the ack", Reply("$WC011234\r$\x06\r"), false, false, "$WC011234\r$\x06\r",
       true},
      {"LF of an earlier reply, then the ack", Reply("\n$\x06\r"), true, false, "$\x06\r"},
  };
  for (const AckCase& c : cases) {
    SCOPED_TRACE(c.name);
    proto.SetLink(&link);  // a fresh line: no drain after the case before
    link.waits.clear();
    link.script = {c.reply};
    EXPECT_EQ(proto.WriteCtrlReg(0x01, 0x1234), c.ok);
    // The last wait for the reply (the wire's wait and a failure's drain want any byte).
    const auto reply = std::find_if(link.waits.rbegin(), link.waits.rend(),
                                    [](const FakeLink::Wait& w) { return w.n == 3; });
    ASSERT_NE(reply, link.waits.rend());
    EXPECT_EQ(reply->ranToDeadline, c.ranToDeadline);
    EXPECT_EQ(S(proto.RxFrame), c.charged);
    EXPECT_EQ(proto.LineTrouble(),
              c.outOfStep ? "unexpected bytes from the board after $WC011234" : "");
  }
}

TEST_F(ProtocolTest, DeviceIdAlwaysWantsSixOthersWantAckCode) {
  proto.AckCode = 7;
  link.script = {Reply("$\x07\r"), Reply("$\x07\r"), Reply("$\x06\r")};
  EXPECT_TRUE(proto.ResetRadio());
  EXPECT_FALSE(proto.SendDeviceID(1));
  EXPECT_TRUE(proto.SendDeviceID(1));
}

struct ReadCase {
  const char* name;
  std::function<bool(BoardProtocol&)> run;
  std::string frame;
  std::string reply;  // a reply the read accepts
};

// Replies that are not of a read's exact form: '$', its digits, CR.
std::vector<std::pair<std::string, testing::Scripted>> WrongReplies(const ReadCase& r) {
  std::string badDigit = r.reply;
  badDigit[1] = 'G';
  std::string lfEnd = r.reply;
  lfEnd.back() = '\n';
  return {
      {"silence", Silence()},
      {"no $", Reply("#" + std::string(40, '1') + "\r")},
      {"nak", Reply("$\x15\r")},
      {"one digit short", Reply(r.reply.substr(0, r.reply.size() - 2))},
      {"a digit that is none", Reply(badDigit)},
      {"LF for CR", Reply(lfEnd)},
      {"CR LF", Reply(r.reply + "\n")},
      {"an earlier ack first", Reply("$\x06\r" + r.reply)},
      {"echo first", Reply(r.frame + r.reply)},
  };
}

TEST_F(ProtocolTest, FailedReadsChangeNothing) {
  const std::vector<ReadCase> reads = {
      {"ReadCtrlReg", [](BoardProtocol& p) { return p.ReadCtrlReg(0); }, "$RC00\r", "$1A2B\r"},
      {"ReadByteReg", [](BoardProtocol& p) { return p.ReadByteReg(9, 3); }, "$RB0903\r",
       "$123456\r"},
      {"ReadId4", [](BoardProtocol& p) { return p.ReadId4(); }, "$RI\r", "$12345678\r"},
      {"ReadId8", [](BoardProtocol& p) { return p.ReadId8(); }, "$RH\r",
       "$" + std::string(16, '1') + "\r"},
      {"ReadFifoData", [](BoardProtocol& p) { return p.ReadFifoData(5); }, "$F5\r",
       "$" + std::string(32, '1') + "\r"},
  };
  proto.RegReadValue = 0x4321;
  proto.IdCode.fill(0x42);
  proto.RxFifoData.fill(0x42);
  const auto regs = byteRegs;
  const auto id = proto.IdCode;
  const auto rx = proto.RxFifoData;
  for (const ReadCase& r : reads) {
    for (const auto& [what, reply] : WrongReplies(r)) {
      SCOPED_TRACE(std::string(r.name) + " / " + what);
      proto.BeginOperation();
      link.script = {reply};
      EXPECT_FALSE(r.run(proto));
      EXPECT_EQ(proto.RegReadValue, 0x4321);
      EXPECT_EQ(byteRegs, regs);
      EXPECT_EQ(proto.IdCode, id);
      EXPECT_EQ(proto.RxFifoData, rx);
    }
    // The right reply still passes after all those failures.
    proto.BeginOperation();
    link.script = {Reply(r.reply)};
    EXPECT_TRUE(r.run(proto)) << r.name;
    EXPECT_EQ(S(link.written.back()), r.frame);
    proto.RegReadValue = 0x4321;
    byteRegs = regs;
    proto.IdCode = id;
    proto.RxFifoData = rx;
  }
}

// A failed command drains the line until it has been quiet for twice its own
// time-out, so that its late reply is discarded, not taken by the next frame.
TEST_F(ProtocolTest, AFailureDrainsTheLineForTwiceItsTimeOut) {
  struct Case {
    const char* name;
    std::function<bool(BoardProtocol&)> run;
    std::chrono::milliseconds quiet;
  };
  const std::vector<Case> cases = {
      {"ResetRadio", [](BoardProtocol& p) { return p.ResetRadio(); }, 100ms},
      {"ReadFifoData", [](BoardProtocol& p) { return p.ReadFifoData(5); }, 200ms},
      {"WriteTxFifo", [](BoardProtocol& p) { return p.WriteTxFifo(); }, 2000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.waits.clear();
    link.script = {Reply("$\x15\r")};
    const auto before = link.Now();
    EXPECT_FALSE(c.run(proto));
    const auto failed = link.Now();
    // The wire, the reply, then the drain's wait for any byte until the quiet time.
    ASSERT_EQ(link.waits.size(), 3u);
    EXPECT_EQ(link.waits[2].n, 1u);
    EXPECT_GE(link.waits[2].deadline, before + c.quiet);
    EXPECT_LE(link.waits[2].deadline, failed + c.quiet);
    // The line is quiet: the next frame goes out at once.
    link.waits.clear();
    link.script = {Reply("$\x06\r")};
    EXPECT_TRUE(proto.ResetRadio());
    EXPECT_EQ(link.waits.size(), 2u);
  }
}

// Bytes that answer no command fail the operation, named after the frame they
// followed, and every later frame of it stays unsent.
TEST_F(ProtocolTest, BytesThatAnswerNoCommandFailTheOperation) {
  struct Case {
    const char* name;
    std::function<void(FakeLink&)> stray;  // after $WC011234 was acknowledged
    size_t framesWritten;                  // $WC011234 included
  };
  testing::Scripted early = Reply("$0021\r");
  early.early = true;
  const std::vector<Case> cases = {
      {"waiting at the flush", [](FakeLink& l) { l.input = B("$\x06\r"); }, 1},
      {"before the frame has left the wire", [&](FakeLink& l) { l.script = {early}; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto.SetLink(&link);
    // Replies no sooner than a 57600 baud line carries them: the line is paced.
    for (int i = 0; i < ReplyTiming::kRepliesBeforeWindow; ++i) {
      link.script = {Reply("$\x06\r")};
      ASSERT_TRUE(proto.ResetRadio());
    }
    link.written.clear();
    proto.BeginOperation();
    link.script = {Reply("$\x06\r")};
    ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1234));
    c.stray(link);
    proto.RegReadValue = 0x5555;
    EXPECT_FALSE(proto.ReadCtrlReg(0x01));
    EXPECT_EQ(proto.RegReadValue, 0x5555);
    EXPECT_EQ(proto.LineTrouble(), "unexpected bytes from the board after $WC011234");
    link.script = {Reply("$\x06\r")};
    EXPECT_FALSE(proto.ResetRadio());
    EXPECT_EQ(link.written.size(), c.framesWritten);
    // The next operation starts afresh.
    proto.BeginOperation();
    link.script = {Reply("$\x06\r")};
    EXPECT_TRUE(proto.ResetRadio());
    EXPECT_EQ(proto.LineTrouble(), "");
  }
}

TEST_F(ProtocolTest, TheEndOfAnOperationListensForStrayBytes) {
  struct Case {
    const char* name;
    std::vector<testing::Scripted> replies;
    Bytes after;  // what comes in after the last exchange
    std::string trouble;
    size_t waits;  // of the whole operation
    bool listens;  // the last wait is the end's check
  };
  const std::vector<Case> cases = {
      {"a repeated ack", {Reply("$\x06\r")}, B("$\x06\r"),
       "unexpected bytes from the board after $S0", 3, true},
      {"a quiet line", {Reply("$\x06\r")}, {}, "", 3, true},
      // A failed exchange drained the line already: no check.
      {"after a failure", {Reply("$\x15\r")}, {}, "", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto.SetLink(&link);
    link.waits.clear();
    proto.BeginOperation();
    link.script = {c.replies.begin(), c.replies.end()};
    (void)proto.ResetRadio();
    link.input = c.after;
    const auto before = link.Now();
    proto.EndOperation();
    EXPECT_EQ(proto.LineTrouble(), c.trouble);
    EXPECT_EQ(link.waits.size(), c.waits);
    if (c.listens) {
      EXPECT_EQ(link.waits.back().n, 1u);
      EXPECT_GE(link.waits.back().deadline, before + 3ms);
      EXPECT_LE(link.waits.back().deadline, before + 3ms + 50ms);
    }
  }
}

// A board with no UART in the path (USB CDC) answers sooner than a frame takes on a
// 57600 baud line: once its first reply showed that, no reply is refused for it.
TEST_F(ProtocolTest, ALineFasterThanTheWireIsNeverRefusedForIt) {
  testing::Scripted ack = Reply("$\x06\r"), value = Reply("$1A2B\r");
  ack.early = value.early = true;
  link.script = {ack, value, ack};
  proto.BeginOperation();
  EXPECT_TRUE(proto.TestDevice());
  EXPECT_TRUE(proto.ReadCtrlReg(0x01));
  EXPECT_TRUE(proto.WriteByteReg(0x09, 41));
  EXPECT_EQ(proto.RegReadValue, 0x1A2B);
  EXPECT_TRUE(proto.Timing().FasterThanWire());
  EXPECT_EQ(proto.LineTrouble(), "");
}

// Behind an adapter that holds replies 16 ms, the end of an operation listens until
// a reply shifted by one would have come: twice the delay after the last reply.
TEST_F(ProtocolTest, TheEndCheckGrowsWithTheLinesDelay) {
  link.script = {Reply("$\x06\r", 16), Reply("$\x06\r", 16)};
  proto.BeginOperation();
  ASSERT_TRUE(proto.WriteCtrlReg(0x01, 0x1234));
  ASSERT_TRUE(proto.ResetRadio());
  const SteadyTime lastReply = link.Now();
  proto.EndOperation();
  EXPECT_EQ(link.waits.back().deadline, lastReply + 2 * 16ms + ReplyTiming::kQuietMargin);
  EXPECT_EQ(proto.LineTrouble(), "");
}

// Behind an adapter that holds replies, a reply later than its time-out comes later
// still: the drain after a failure waits the line's delay longer.
TEST_F(ProtocolTest, TheDrainWaitsTheLinesDelayLonger) {
  link.script = {Reply("$\x06\r", 20), Reply("$\x15\r")};
  proto.BeginOperation();
  ASSERT_TRUE(proto.ResetRadio());
  proto.BeginOperation();
  const SteadyTime sent = link.Now();
  EXPECT_FALSE(proto.ResetRadio());
  // From the NAK, which came a byte after the frame.
  EXPECT_EQ(link.waits.back().n, 1u);
  EXPECT_EQ(link.waits.back().deadline, sent + ReplyTiming::WireFloor(4) + 2 * 50ms + 20ms);
}

// A stop request holds back every later frame of the operation; the next operation
// runs once the request is gone (a script that caught its KeyboardInterrupt).
TEST_F(ProtocolTest, AnInterruptEndsItsOperationOnly) {
  bool stop = true;
  proto.SetStopRequest([&] { return stop; });
  proto.BeginOperation();
  EXPECT_FALSE(proto.ResetRadio());
  EXPECT_TRUE(proto.Interrupted());
  EXPECT_TRUE(link.written.empty());
  stop = false;
  proto.BeginOperation();
  EXPECT_FALSE(proto.Interrupted());
  link.script = {Reply("$\x06\r")};
  EXPECT_TRUE(proto.ResetRadio());
  EXPECT_EQ(link.written.size(), 1u);
}

TEST_F(ProtocolTest, LateBytesAreDiscardedBeforeTheNextFrame) {
  std::vector<std::pair<TraceDirection, std::string>> trace;
  proto.SetTrace([&](TraceDirection d, const Bytes& b) { trace.emplace_back(d, S(b)); });
  link.script = {Reply("$1234\r", 80), Reply("$ABCD\r")};
  EXPECT_FALSE(proto.ReadCtrlReg(0));
  EXPECT_TRUE(link.input.empty());  // the late reply was drained at once
  ASSERT_TRUE(proto.ReadCtrlReg(0));
  EXPECT_EQ(proto.RegReadValue, 0xABCD);
  EXPECT_EQ(S(proto.RxFrame), "$ABCD\r");
  EXPECT_EQ(trace, (std::vector<std::pair<TraceDirection, std::string>>{
                       {TraceDirection::Sent, "$RC00\r"},
                       {TraceDirection::Discarded, "$1234\r"},
                       {TraceDirection::Sent, "$RC00\r"},
                       {TraceDirection::Received, "$ABCD\r"}}));
}

TEST_F(ProtocolTest, WriteFailureFailsAtOnce) {
  link.writeOk = false;
  proto.RegReadValue = 7;
  EXPECT_FALSE(proto.ReadCtrlReg(0));
  EXPECT_TRUE(link.waits.empty());
  EXPECT_EQ(proto.RegReadValue, 7);
  EXPECT_EQ(status, std::vector<std::string>{"Read Control Register.."});
}

TEST_F(ProtocolTest, HangUpFailsTheIncompleteReplyAndEveryLaterCommand) {
  testing::Scripted partial = Reply("$1");
  partial.hangUp = true;
  link.script = {partial};
  EXPECT_FALSE(proto.ReadCtrlReg(0));
  EXPECT_FALSE(link.waits.back().ranToDeadline);
  EXPECT_FALSE(proto.ResetRadio());
  EXPECT_EQ(link.written.size(), 1u);
}

TEST_F(ProtocolTest, ACompleteReplyBeforeAHangUpCounts) {
  testing::Scripted last = Reply("$1A2B\r");
  last.hangUp = true;
  link.script = {last};
  ASSERT_TRUE(proto.ReadCtrlReg(0));
  EXPECT_EQ(proto.RegReadValue, 0x1A2B);
}

TEST_F(ProtocolTest, NoOpenLinkFails) {
  proto.SetLink(nullptr);
  EXPECT_FALSE(proto.TestDevice());
  proto.SetLink(&link);
  link.Close();
  EXPECT_FALSE(proto.TestDevice());
  EXPECT_TRUE(link.written.empty());
}

TEST_F(ProtocolTest, ArgumentsOutsideTheFrameFormatSendNothing) {
  EXPECT_FALSE(proto.WriteFifoPacket(0));
  EXPECT_FALSE(proto.WriteFifoPacket(5));
  EXPECT_FALSE(proto.ReadFifoData(4));
  EXPECT_FALSE(proto.ReadFifoData(9));
  EXPECT_FALSE(proto.WriteByteReg(9, 42));
  EXPECT_FALSE(proto.ReadByteReg(9, 42));
  EXPECT_FALSE(proto.SendDeviceID(16));
  EXPECT_TRUE(link.written.empty());
}

TEST_F(ProtocolTest, TraceSeesFramesWrittenRepliesAndDiscardedBytes) {
  std::vector<std::pair<TraceDirection, std::string>> trace;
  proto.SetTrace([&](TraceDirection d, const Bytes& b) { trace.emplace_back(d, S(b)); });
  link.script = {Reply("$\x06\r"), Reply("\n$\x06\r")};
  ASSERT_TRUE(proto.ResetRadio());
  ASSERT_TRUE(proto.ResetRadio());
  link.writeOk = false;
  EXPECT_FALSE(proto.ResetRadio());
  EXPECT_EQ(trace, (std::vector<std::pair<TraceDirection, std::string>>{
                       {TraceDirection::Sent, "$S0\r"},
                       {TraceDirection::Received, "$\x06\r"},
                       {TraceDirection::Sent, "$S0\r"},
                       {TraceDirection::Discarded, "\n"},
                       {TraceDirection::Received, "$\x06\r"}}));
}

}  // namespace
}  // namespace rfreg
