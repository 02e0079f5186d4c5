// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/exchange_decode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ops/trace_file.h"

namespace rfreg {
namespace {

using std::chrono::microseconds;

// Copies the characters byte for byte with no terminator, so "$\x06\r" becomes three bytes.
Bytes B(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

struct Record {
  TraceDirection direction;
  std::string bytes;
};

// One decoding case: the records fed in and the fields and texts expected of the exchange the
// final record yields.
struct WordsCase {
  std::vector<Record> records;  // the last one's exchange is checked
  std::string command;
  std::string reg;
  std::string value;
  std::string key;  // ReplyKey
  std::string words;
  std::string replyWords;
};

constexpr auto kSent = TraceDirection::Sent;
constexpr auto kReply = TraceDirection::Received;
constexpr auto kDiscarded = TraceDirection::Discarded;
// A one-byte reply framed by '$' and CR; the cases decode kAck as "ack" and kNak as "nak".
const std::string kAck = "$\x06\r";
const std::string kNak = "$\x15\r";

// The rows show these rules. A frame with no reply decodes as a timeout. A reply without its
// closing CR, an ack to a read, or non-hex data is "bad". Hex data is shown upper case, so "1a2B"
// becomes 0x1A2B. A register 07 write that changes only the select fields is a select, and 08 or
// 09 then addresses the selected page: after 0x3000, 08 is PA03, and after 0x0480, 09 is PB09. A
// malformed "$WC05002" still yields its command and register but reads as "unknown frame".
const std::vector<WordsCase> kCases = {
    {{{kSent, "$T\r"}, {kReply, kAck}}, "T", "", "", "ack", "test device", "ack"},
    {{{kSent, "$D1\r"}, {kReply, kAck}}, "D", "", "", "ack", "set device ID 1", "ack"},
    {{{kSent, "$S0\r"}, {kReply, kNak}}, "S", "", "", "nak", "reset radio", "NAK"},
    {{{kSent, "$S2\r"}, {kReply, kAck}}, "S", "", "", "ack", "reset RX FIFO pointer", "ack"},
    {{{kSent, "$WS04\r"}, {kReply, kAck}}, "WS", "", "", "ack", "strobe RX", "ack"},
    {{{kSent, "$WS07\r"}}, "WS", "", "", "timeout", "strobe D_Sleep_high", "time-out"},
    {{{kSent, "$WC050024\r"}, {kReply, kAck}},
     "WC",
     "05",
     "0x0024",
     "ack",
     "write [05] PLL V = 0x0024",
     "ack"},
    {{{kSent, "$WC050024\r"}, {kReply, "$\x06"}},  // no closing byte
     "WC",
     "05",
     "0x0024",
     "bad",
     "write [05] PLL V = 0x0024",
     "bad reply"},
    {{{kSent, "$RC0E\r"}, {kReply, "$0028\r"}},
     "RC",
     "0E",
     "0x0028",
     "data",
     "read [0E] Calibration \u2192 0x0028",
     "data"},
    {{{kSent, "$RC0E\r"}, {kReply, "$1a2B\r"}},
     "RC",
     "0E",
     "0x1A2B",
     "data",
     "read [0E] Calibration \u2192 0x1A2B",
     "data"},
    {{{kSent, "$RC0E\r"}}, "RC", "0E", "", "timeout", "read [0E] Calibration", "time-out"},
    {{{kSent, "$RC0E\r"}, {kReply, kAck}},
     "RC",
     "0E",
     "",
     "bad",
     "read [0E] Calibration",
     "bad reply"},
    {{{kSent, "$RC0E\r"}, {kReply, "$1G23\r"}},
     "RC",
     "0E",
     "",
     "bad",
     "read [0E] Calibration",
     "bad reply"},
    // A page window before any select is only its main address.
    {{{kSent, "$WC081540\r"}, {kReply, kAck}},
     "WC",
     "08",
     "0x1540",
     "ack",
     "write [08] PageA 0~15 = 0x1540",
     "ack"},
    // The first write of the select register is a write; one that changes only the
    // selects after it is a select, and the window addresses the page.
    {{{kSent, "$WC070000\r"}, {kReply, kAck}},
     "WC",
     "07",
     "0x0000",
     "ack",
     "write [07] Crystal = 0x0000",
     "ack"},
    {{{kSent, "$WC070000\r"}, {kReply, kAck}, {kSent, "$WC073000\r"}, {kReply, kAck}},
     "WC",
     "07",
     "0x3000",
     "ack",
     "select Page A 3",
     "ack"},
    {{{kSent, "$WC070000\r"}, {kSent, "$WC070000\r"}},
     "WC",
     "07",
     "0x0000",
     "timeout",
     "select Page A 0, Page B 0",
     "time-out"},
    {{{kSent, "$WC070000\r"}, {kSent, "$WC0700C8\r"}},
     "WC",
     "07",
     "0x00C8",
     "timeout",
     "write [07] Crystal = 0x00C8",
     "time-out"},
    {{{kSent, "$WC073000\r"}, {kSent, "$WC081234\r"}, {kReply, kAck}},
     "WC",
     "PA03",
     "0x1234",
     "ack",
     "write [PA03] RFI = 0x1234",
     "ack"},
    {{{kSent, "$WC070480\r"}, {kSent, "$WB09030AFF00\r"}, {kReply, kAck}},
     "WB",
     "PB09",
     "0x0AFF00",
     "ack",
     "write [PB09] CCM2 = 0x0AFF00",
     "ack"},
    {{{kSent, "$WC070480\r"}, {kSent, "$RB0903\r"}, {kReply, "$0AFF00\r"}},
     "RB",
     "PB09",
     "0x0AFF00",
     "data",
     "read [PB09] CCM2 \u2192 0x0AFF00",
     "data"},
    // A later select moves the window; the Page A select stays.
    {{{kSent, "$WC073000\r"}, {kSent, "$WC073480\r"}, {kSent, "$RC08\r"}},
     "RC",
     "PA03",
     "",
     "timeout",
     "read [PA03] RFI",
     "time-out"},
    {{{kSent, "$RI\r"}, {kReply, "$12345678\r"}},
     "RI",
     "",
     "0x12345678",
     "data",
     "read ID (4 bytes) \u2192 0x12345678",
     "data"},
    {{{kSent, "$RH\r"}, {kReply, kNak}}, "RH", "", "", "nak", "read ID (8 bytes)", "NAK"},
    {{{kSent, "$WI12345678\r"}, {kReply, kAck}},
     "WI",
     "",
     "0x12345678",
     "ack",
     "write ID = 0x12345678",
     "ack"},
    {{{kSent, "$WH1234\r"}, {kReply, kAck}}, "WH", "", "0x1234", "ack", "write ID = 0x1234", "ack"},
    {{{kSent, "$F2" + std::string(32, 'A') + "\r"}, {kReply, kAck}},
     "F",
     "",
     "0x" + std::string(32, 'A'),
     "ack",
     "write FIFO packet 2 = 0x" + std::string(32, 'A'),
     "ack"},
    {{{kSent, "$F5\r"}, {kReply, "$" + std::string(32, '0') + "\r"}},
     "F",
     "",
     "0x" + std::string(32, '0'),
     "data",
     "read FIFO packet 5 \u2192 0x" + std::string(32, '0'),
     "data"},
    {{{kSent, "$WF\r"}, {kReply, kAck}}, "WF", "", "", "ack", "write TX FIFO", "ack"},
    {{{kSent, "$RF\r"}, {kReply, kAck}}, "RF", "", "", "ack", "read RX FIFO", "ack"},
    {{{kSent, "$ZZ\r"}, {kReply, kAck}}, "", "", "", "ack", "unknown frame", "ack"},
    {{{kSent, "$WC05002\r"}, {kReply, kAck}}, "WC", "05", "", "ack", "unknown frame", "ack"},
    {{{kDiscarded, "$\x06\r"}}, "", "", "", "discarded", "late bytes discarded", ""},
};

TEST(ExchangeDecode, WordsOfEveryCommandAndReply) {
  for (const WordsCase& c : kCases) {
    // A fresh decoder for each case is needed because the decoder carries the select-register
    // state from one Add to the next, as the page cases rely on.
    ExchangeDecoder decoder;
    Exchange last;
    for (const Record& r : c.records)
      last = decoder.Add(microseconds(0), r.direction, B(r.bytes)).exchange;
    SCOPED_TRACE(c.words);
    EXPECT_EQ(last.command, c.command);
    EXPECT_EQ(last.reg, c.reg);
    EXPECT_EQ(last.value, c.value);
    EXPECT_EQ(ReplyKey(last.kind), c.key);
    EXPECT_EQ(ExchangeWords(last), c.words);
    // ReplyWords is the display text for the reply kind, and it is empty for discarded bytes.
    EXPECT_EQ(ReplyWords(last.kind), c.replyWords);
  }
}

// Junk discarded while a reply is awaited comes between the frame and its reply: the
// reply still belongs to the frame, and the late bytes get a row of their own.
TEST(ExchangeDecode, ReplyAfterDiscardedBytesCompletesItsFrame) {
  // The trace format is seconds with three decimals, '>' for sent and '<' for received, bytes
  // escaped as \xNN, and an optional "(discarded)" suffix. The blank line is accepted.
  const std::string trace(
      "1.000 > $WC050024\\x0D\n"
      "1.500 < \\x0A (discarded)\n"
      "2.250 < $\\x06\\x0D\n"
      "\n"
      "70.049 < $\\x06\\x0D (discarded)\n"
      "70.100 > $RC0E\\x0D\n");
  std::vector<Exchange> rows;
  std::string error;
  ASSERT_TRUE(ReadTrace(trace, rows, &error)) << error;
  // The four rows are the write completed by the later ack, two discarded rows, and the unanswered
  // read as a timeout.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(ExchangeWords(rows[0]), "write [05] PLL V = 0x0024");
  EXPECT_EQ(ReplyKey(rows[0].kind), "ack");
  EXPECT_EQ(ReplyKey(rows[1].kind), "discarded");
  EXPECT_EQ(ReplyKey(rows[2].kind), "discarded");
  EXPECT_EQ(ReplyKey(rows[3].kind), "timeout");
  // TimeText keeps one decimal, so 1.000 gives "1.0" and 70.100 gives "70.1".
  EXPECT_EQ(TimeText(rows[0].sentAt), "1.0");
  EXPECT_EQ(TimeText(rows[3].sentAt), "70.1");

  std::string written;
  for (const Exchange& e : rows) written += ExchangeTraceLines(e);
  // The rows are written back in order, each with its own lines. The ack therefore follows its
  // frame ahead of the discarded byte it came after, and the blank line is gone.
  EXPECT_EQ(written,
            "1.000 > $WC050024\\x0D\n"
            "2.250 < $\\x06\\x0D\n"
            "1.500 < \\x0A (discarded)\n"
            "70.049 < $\\x06\\x0D (discarded)\n"
            "70.100 > $RC0E\\x0D\n");
}

TEST(ExchangeDecode, OtherTextIsNoTrace) {
  for (const std::string text : {"1.000 > $T\\x0D\n2.000 = $\\x06\n", "[Reg]\n", "1.000 > $T\\x0\n",
                                 "1.00 > $T\n", "1.000 > $T\\x0D\n1.000 <\n", "x.000 > $T\n"}) {
    std::vector<Exchange> rows;
    std::string error;
    EXPECT_FALSE(ReadTrace(text, rows, &error)) << text;
    EXPECT_EQ(error, text.starts_with("1.000 > $T\\x0D\n") ? "line 2 is not a trace line"
                                                           : "line 1 is not a trace line")
        << text;
  }
}

}  // namespace
}  // namespace rfreg
