// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

// Copies the reply bytes into a std::string so a reply can be compared directly with text such as
// kAck.
std::string Bytes(const std::vector<uint8_t>& v) {
  return {v.begin(), v.end()};
}

// Sends one frame and returns the reply as text, "" for no reply.
std::string Send(Board& board, const std::string& frame) {
  // Feed takes raw bytes, so the frame's characters are passed to it reinterpreted as uint8_t.
  auto replies = board.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  // Each call carries one frame, so more than one reply means a single frame was answered twice;
  // tests that expect several reply parts call Feed directly instead.
  EXPECT_LE(replies.size(), 1u) << frame;
  return replies.empty() ? "" : Bytes(replies[0].bytes);
}

// Both replies are three bytes: '$', one control byte, then the carriage return that also ends
// every frame.
const std::string kAck = "$\x06\r";
const std::string kNak = "$\x15\r";
// Thirty-two '0' characters are sixteen zero bytes in hex, the payload of one $F1..$F4 packet;
// refusal cases shorten it by two digits or attach it to frames that take no payload.
const std::string kZeros32(32, '0');

// Pairs a frame with the exact reply text expected, where "" stands for no reply at all.
struct FrameCase {
  std::string frame;
  std::string reply;
};

TEST(BoardFrames, EveryFrameKindOnAFreshBoard) {
  // The cases run in order on one board, so later reads see earlier writes: $RC0D reads back the
  // 0003 written just before, and $F8 returns the all-F quarter loaded by $F4. Among the refusals,
  // $WC0F1A2 has three value digits instead of four, $RC0 has one address digit instead of two,
  // and lower-case hex is refused although the same frame in upper case is accepted in the
  // buffering test.
  const std::vector<FrameCase> cases = {
      {"$T\r", kAck},
      {"$D1\r", kAck},
      {"$S0\r", kAck},
      {"$S1\r", kAck},
      {"$S2\r", kAck},
      {"$RC0C\r", "$C000\r"},  // standby after reset: PWR and XEM
      {"$WS00\r", kAck},
      {"$WS07\r", kAck},
      {"$WC0D0003\r", kAck},
      {"$RC00\r", "$0020\r"},
      {"$RC02\r", "$D800\r"},
      {"$RC0B\r", "$500B\r"},
      {"$RC0D\r", "$0003\r"},  // written just above
      {"$RC08\r", "$1540\r"},  // Page A 0
      {"$RC09\r", "$0037\r"},  // Page B 0
      {"$RI\r", "$5475C56A\r"},
      {"$RH\r", "$5475C56A12345678\r"},
      {"$WI12345678\r", kAck},
      {"$WH1234\r", kAck},
      {"$WH123456789ABC\r", kAck},
      {"$WH123456789ABCDEF0\r", kAck},
      {"$F1" + kZeros32 + "\r", kAck},
      {"$F4" + std::string(32, 'F') + "\r", kAck},
      {"$F8\r", "$" + std::string(32, 'F') + "\r"},
      {"$WF\r", kAck},
      {"$RF\r", kAck},
      {"$F5\r", "$C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF\r"},
      // Refused: unknown, malformed, out of range, wrong length, lower case.
      {"$WS08\r", kNak},
      {"$RC10\r", kNak},
      {"$RC0\r", kNak},
      {"$WC0F1A2\r", kNak},
      {"$wc0f1a2b\r", kNak},
      {"$WC0f1a2b\r", kNak},
      {"$T1\r", kNak},
      {"$D\r", kNak},
      {"$S3\r", kNak},
      {"$X\r", kNak},
      {"$\r", kNak},
      {"\r", kNak},
      {"WC0F1A2B\r", kNak},
      {"$WI1234\r", kNak},
      {"$WH123456\r", kNak},
      {"$F9\r", kNak},
      {"$F0" + kZeros32 + "\r", kNak},
      {"$F1" + kZeros32.substr(2) + "\r", kNak},
      {"$F5" + kZeros32 + "\r", kNak},
      {"$RB0903\r", kNak},        // Page B 0 is not a byte page
      {"$WB0903010203\r", kNak},  // likewise
      {"$RB0A10\r", kNak},        // byte access only through 0x09
  };
  Board board;
  // The frame goes into the failure message, so a broken case names itself.
  for (const auto& c : cases) EXPECT_EQ(Send(board, c.frame), c.reply) << c.frame;
}

TEST(BoardFrames, PartialFramesAreBufferedAcrossFeeds) {
  Board board;
  // With no carriage return yet, the bytes stay buffered and nothing is answered.
  EXPECT_EQ(Send(board, "$WC0"), "");
  EXPECT_EQ(Send(board, "F1A"), "");
  // The carriage return completes "$WC0F1A2B\r"; the trailing "$RC" stays buffered as the start of
  // the next frame.
  EXPECT_EQ(Send(board, "2B\r$RC"), kAck);
  // 0x0A still reads its reset value, because the write above went to 0x0F.
  EXPECT_EQ(Send(board, "0A\r"), "$1890\r");
  // FramesReceived lists only completed frames, each reassembled whole however its bytes were
  // split across feeds.
  EXPECT_EQ(board.FramesReceived(), (std::vector<std::string>{"$WC0F1A2B\r", "$RC0A\r"}));

  // Two frames in one feed give two replies in frame order, which is why Feed is called directly
  // here rather than through Send.
  const std::string two = "$T\r$RC00\r";
  auto replies = board.Feed(reinterpret_cast<const uint8_t*>(two.data()), two.size());
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(Bytes(replies[0].bytes), kAck);
  EXPECT_EQ(Bytes(replies[1].bytes), "$0020\r");
}

TEST(BoardFrames, EndlessInputIsCutIntoABadFrame) {
  Board board;
  // Ten bytes past the limit and no carriage return anywhere, so the board must cut the frame
  // itself.
  const std::string noise(Board::kMaxFrame + 10, 'A');
  auto replies = board.Feed(reinterpret_cast<const uint8_t*>(noise.data()), noise.size());
  // Only the first kMaxFrame bytes become a refused frame; the ten bytes left over start a new
  // frame that stays open.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Bytes(replies[0].bytes), kNak);
  // The ten buffered 'A's plus this carriage return make a second bad frame, and $T is then parsed
  // on its own, so the cut leaves no stale bytes behind.
  const std::string rest = "\r$T\r";  // the rest of the noise, then a good frame
  replies = board.Feed(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(Bytes(replies[0].bytes), kNak);
  EXPECT_EQ(Bytes(replies[1].bytes), kAck);
}

TEST(BoardPaging, PageSelectOf07ChoosesTheWindowedPage) {
  Board board;
  // PGAS = 5 (bits 15:12), PGBS = 17 (bits 11:7).
  EXPECT_EQ(Send(board, "$WC075880\r"), kAck);
  // 0x5880 is 0101 1000 1000 0000: bits 15:12 give 5 and bits 11:7 give 10001, which is 17, so
  // writes to 0x08 and 0x09 land in Page A 5 and Page B 17.
  EXPECT_EQ(Send(board, "$WC08ABCD\r"), kAck);
  EXPECT_EQ(Send(board, "$WC091234\r"), kAck);
  EXPECT_EQ(board.PageA(5), 0xABCD);
  EXPECT_EQ(board.PageB(17), 0x1234);
  // Page 0 of both windows keeps its reset value, so the writes reached only the selected pages.
  EXPECT_EQ(board.PageA(0), 0x1540);
  EXPECT_EQ(board.PageB(0), 0x0037);
  EXPECT_EQ(Send(board, "$RC08\r"), "$ABCD\r");
  EXPECT_EQ(Send(board, "$RC09\r"), "$1234\r");
  // 0x07 reads back as written; the select fields are plain bits of that register.
  EXPECT_EQ(Send(board, "$RC07\r"), "$5880\r");

  // Back to page 0 of both: the other pages keep their values.
  EXPECT_EQ(Send(board, "$WC070000\r"), kAck);
  // With page 0 selected again, 0x08 and 0x09 show page 0's stored values, so they are windows
  // onto stored pages.
  EXPECT_EQ(Send(board, "$RC08\r"), "$1540\r");
  EXPECT_EQ(Send(board, "$RC09\r"), "$0037\r");

  // Page B 21..31 do not exist: writes vanish, reads give 0.
  EXPECT_EQ(Send(board, "$WC070F80\r"), kAck);
  // 0x0F80 makes PGBS 31 (bits 11:7 all ones) and PGAS 0, selecting a Page B that does not exist;
  // the write is still acknowledged.
  EXPECT_EQ(Send(board, "$WC09FFFF\r"), kAck);
  EXPECT_EQ(Send(board, "$RC09\r"), "$0000\r");
}

TEST(BoardPaging, BytePagesThroughWB09AndRB09) {
  struct Case {
    int page;
    // Each select value is the page shifted left by 7: 9 << 7 is 0x0480, 10 << 7 is 0x0500, 12 <<
    // 7 is 0x0600 and 14 << 7 is 0x0700.
    std::string select;  // value of 0x07 with PGBS = page
    std::string bytes;
  };
  // Each case writes exactly its page's size: 16 bytes for pages 9 and 10, 17 for page 12, 3 for
  // page 14.
  const std::vector<Case> cases = {
      {9, "0480", "FF0102030405060708090A0B0C0D0E11"},
      {10, "0500", "00112233445566778899AABBCCDDEEFF"},
      {12, "0600", "0102030405060708090A0B0C0D0E0F1011"},
      {14, "0700", "030201"},
  };
  for (const auto& c : cases) {
    // A fresh board for each case keeps one page's contents out of the next case.
    Board board;
    // The count is the byte count in two hex digits: 34 hex characters are 17 bytes (0x11), 32 are
    // 16 bytes (0x10), and 6 are 3 bytes.
    const std::string n = c.bytes.size() == 34 ? "11" : c.bytes.size() == 32 ? "10" : "03";
    EXPECT_EQ(Send(board, "$WC07" + c.select + "\r"), kAck);
    EXPECT_EQ(Send(board, "$WB09" + n + c.bytes + "\r"), kAck) << c.page;
    EXPECT_EQ(Send(board, "$RB09" + n + "\r"), "$" + c.bytes + "\r") << c.page;
    std::string stored;
    // Hex-encodes the stored bytes in upper case to compare with the written text, which shows WB
    // stores the bytes in the order they were sent.
    for (uint8_t b : board.BytePage(c.page)) {
      static const char* d = "0123456789ABCDEF";
      stored += d[b >> 4];
      stored += d[b & 15];
    }
    EXPECT_EQ(stored, c.bytes) << c.page;
    // A count that is not the page's size is refused and changes nothing.
    EXPECT_EQ(Send(board, "$WB090201FF\r"), kNak) << c.page;
    EXPECT_EQ(Send(board, "$RB0902\r"), kNak) << c.page;
  }
}

TEST(BoardPaging, SixteenBitAccessToPage14HitsItsLowBytes) {
  Board board;
  // Selects Page B 14, the 3-byte page.
  EXPECT_EQ(Send(board, "$WC070700\r"), kAck);
  EXPECT_EQ(Send(board, "$WB0903ABCDEF\r"), kAck);
  // A 16-bit read of the 3-byte page returns its last two bytes, CD and EF, and skips the first.
  EXPECT_EQ(Send(board, "$RC09\r"), "$CDEF\r");
  EXPECT_EQ(Send(board, "$WC091234\r"), kAck);
  // The 16-bit write replaced only those two bytes; the first byte, AB, written through WB, is
  // kept.
  EXPECT_EQ(board.BytePage(14), (std::vector<uint8_t>{0xAB, 0x12, 0x34}));
}

TEST(BoardId, WritesFillTheLeadingBytes) {
  Options opts;
  // An eight-byte ID given at construction is what $RH reports before any write.
  opts.id = {0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  Board board(opts);
  EXPECT_EQ(Send(board, "$RH\r"), "$01020A0B0C0D0E0F\r");
  // A two-byte WH overwrites only the first two ID bytes; the other six keep their values.
  EXPECT_EQ(Send(board, "$WH9988\r"), kAck);
  EXPECT_EQ(board.Id(), (std::vector<uint8_t>{0x99, 0x88, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
  EXPECT_EQ(Send(board, "$WH112233445566\r"), kAck);
  EXPECT_EQ(Send(board, "$RH\r"), "$1122334455660E0F\r");
  // WI writes four bytes, again from the front, and RI reads those four; RH afterwards still shows
  // the tail 55660E0F left by the earlier writes.
  EXPECT_EQ(Send(board, "$WIA1B2C3D4\r"), kAck);
  EXPECT_EQ(Send(board, "$RI\r"), "$A1B2C3D4\r");
  EXPECT_EQ(Send(board, "$RH\r"), "$A1B2C3D455660E0F\r");
  // Eight bytes replace the whole ID.
  EXPECT_EQ(Send(board, "$WH0102030405060708\r"), kAck);
  EXPECT_EQ(Send(board, "$RH\r"), "$0102030405060708\r");
}

TEST(BoardFifo, QuartersGoThroughTheBoardBuffer) {
  Board board;
  std::string quarters[4];
  // Quarter q holds bytes q*16 through q*16+15 in hex, so the four quarters run 0x00..0x3F and
  // each TX FIFO byte should equal its index.
  for (int q = 0; q < 4; ++q) {
    for (int i = 0; i < 16; ++i) {
      static const char* d = "0123456789ABCDEF";
      const int b = q * 16 + i;
      quarters[q] += d[b >> 4];
      quarters[q] += d[b & 15];
    }
    // $F1 through $F4 load quarters 1 to 4 of the board's buffer; the digit is q + 1.
    EXPECT_EQ(Send(board, "$F" + std::to_string(q + 1) + quarters[q] + "\r"), kAck);
  }
  // Nothing reaches the TX FIFO before $WF.
  EXPECT_EQ(board.TxFifo(), std::vector<uint8_t>(64, 0));
  // $F6 returns the second quarter, so $F5..$F8 read back the quarters that $F1..$F4 load.
  EXPECT_EQ(Send(board, "$F6\r"), "$" + quarters[1] + "\r");
  EXPECT_EQ(Send(board, "$WF\r"), kAck);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(board.TxFifo()[static_cast<size_t>(i)], i);
  // After $WF the TX pointer stands at 64, the whole FIFO, and $S1 returns it to 0.
  EXPECT_EQ(board.TxFifoPointer(), 64);
  EXPECT_EQ(Send(board, "$S1\r"), kAck);
  EXPECT_EQ(board.TxFifoPointer(), 0);

  // $RF replaces the buffer with the RX FIFO.
  EXPECT_EQ(Send(board, "$RF\r"), kAck);
  // $RF sets the RX pointer to 64, and the buffer now holds the board's RX FIFO, so the quarters
  // loaded for TX are gone; $S2 later resets this pointer as $S1 did the TX one.
  EXPECT_EQ(board.RxFifoPointer(), 64);
  EXPECT_EQ(Send(board, "$F5\r"), "$C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF\r");
  EXPECT_EQ(Send(board, "$F8\r"), "$F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\r");
  EXPECT_EQ(Send(board, "$S2\r"), kAck);
  EXPECT_EQ(board.RxFifoPointer(), 0);
}

TEST(BoardFifo, RxFifoFromOptions) {
  Options opts;
  // Options.rxFifo replaces the board's RX contents; the last quarter holds bytes 48..63, so 0x05
  // and 0xAB appear at its two ends with 14 zero bytes (28 digits) between them.
  opts.rxFifo.assign(64, 0);
  opts.rxFifo[48] = 0x05;
  opts.rxFifo[63] = 0xAB;
  Board board(opts);
  EXPECT_EQ(Send(board, "$RF\r"), kAck);
  EXPECT_EQ(Send(board, "$F8\r"), "$05" + std::string(28, '0') + "AB\r");
}

TEST(BoardChip, StrobesSetTheStateShownIn0C) {
  // Each pair is a strobe number and the 0x0C reply after it; strobes 06 and 07 read 0000, like
  // strobe 00.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"00", "$0000\r"}, {"01", "$8000\r"}, {"02", "$C000\r"}, {"03", "$E000\r"},
      {"04", "$E85A\r"}, {"05", "$F800\r"}, {"06", "$0000\r"}, {"07", "$0000\r"},
  };
  Board board;
  // One board serves all eight strobes: each strobe replaces the previous state, and StrobeState
  // reports the number just written.
  for (const auto& [s, reply] : cases) {
    EXPECT_EQ(Send(board, "$WS" + s + "\r"), kAck);
    EXPECT_EQ(board.StrobeState(), std::stoi(s));
    EXPECT_EQ(Send(board, "$RC0C\r"), reply) << s;
  }
}

TEST(BoardChip, ResetRestoresRegistersButKeepsTheId) {
  Board board;
  // These writes change main registers, the page select together with Page A 5 through the 0x08
  // window, 0x0F (starting a calibration), the ID and the strobe state, so the reset below has
  // something to undo in each place.
  for (const char* f : {"$WC00FFFF\r", "$WC0A0000\r", "$WC075000\r", "$WC081111\r", "$WC0F1802\r",
                        "$WH0102\r", "$WS04\r"})
    EXPECT_EQ(Send(board, f), kAck) << f;
  // $S0 restores power-on values: 0x00 goes back to 0020, 0x0A to 1890, the page select to 0, and
  // Page A 5 is cleared.
  EXPECT_EQ(Send(board, "$S0\r"), kAck);
  EXPECT_EQ(board.Main(0x00), 0x0020);
  EXPECT_EQ(board.Main(0x0A), 0x1890);
  EXPECT_EQ(board.Main(0x07), 0x0000);
  EXPECT_EQ(board.PageA(5), 0x0000);
  // Pages the test never wrote hold their power-on values after the reset.
  EXPECT_EQ(board.PageA(13), 0x403F);
  EXPECT_EQ(board.PageB(3), 0x1800);
  // The reset leaves strobe state 2, the standby state that 0x0C reports on a fresh board.
  EXPECT_EQ(board.StrobeState(), 2);
  EXPECT_EQ(Send(board, "$RC0E\r"), "$0000\r");  // calibration results cleared
  // The first ID byte is still 01 from $WH0102, so the reset does not touch the ID.
  EXPECT_EQ(board.Id()[0], 0x01);
}

// The calibration enables of 0x0F (FBC bit 1, VBC bit 2, VCC bit 11, RSSC
// bit 12) start a calibration, read back 0, and leave results in 0x0E,
// Page A 10 and Page A 3.
TEST(BoardCalibration, ResultsAndSelfClearingEnables) {
  Board board;
  // 0x1883 sets bits 12, 11, 7, 1 and 0; bits 12, 11 and 1 are enables that clear themselves, so
  // only bits 7 and 0 read back, giving 0x0081.
  EXPECT_EQ(Send(board, "$WC0F1883\r"), kAck);  // FBC, VCC, RSSC plus ADCM and FMS
  EXPECT_EQ(Send(board, "$RC0F\r"), "$0081\r");
  EXPECT_EQ(Send(board, "$RC0E\r"), "$0008\r");  // FB = 8, VB not run yet
  // PGAS 10 (0xA000 >> 12) windows Page A 10 at 0x08 to show the VCC result.
  EXPECT_EQ(Send(board, "$WC07A000\r"), kAck);
  EXPECT_EQ(Send(board, "$RC08\r"), "$0009\r");  // VCB = 9
  // PGAS 3 windows Page A 3, where the RSSC run left its results.
  EXPECT_EQ(Send(board, "$WC073000\r"), kAck);
  EXPECT_EQ(Send(board, "$RC08\r"), "$8C3C\r");  // RHM = 140, RLM = 60

  // The VCO bank follows IP of 0x01: 37, 38, 39 give banks 5, 6, 7.
  const std::vector<std::pair<std::string, std::string>> banks = {
      {"0025", "$00A8\r"}, {"0026", "$00C8\r"}, {"0027", "$00E8\r"}};
  // Each round writes IP to 0x01 (0x25, 0x26 and 0x27 are 37, 38 and 39), runs only VBC (bit 2,
  // 0x0004), checks that the enable has cleared, then reads the bank result from 0x0E.
  for (const auto& [pll1, reply] : banks) {
    EXPECT_EQ(Send(board, "$WC01" + pll1 + "\r"), kAck);
    EXPECT_EQ(Send(board, "$WC0F0004\r"), kAck);
    EXPECT_EQ(Send(board, "$RC0F\r"), "$0000\r");
    EXPECT_EQ(Send(board, "$RC0E\r"), reply) << pll1;
  }
}

TEST(BoardCalibration, WrittenBitsOfPageA10SurviveBesideTheResult) {
  Board board;
  EXPECT_EQ(Send(board, "$WC07A000\r"), kAck);
  // Page A 10 is filled with ones before VCC runs (0x0800 is bit 11).
  EXPECT_EQ(Send(board, "$WC08FFFF\r"), kAck);
  EXPECT_EQ(Send(board, "$WC0F0800\r"), kAck);
  // The low five bits take the result, 9 with its fail flag (bit 4, 0x10) clear, while the bits
  // above keep the written ones: 0xFFE0 | 0x09 is 0xFFE9.
  EXPECT_EQ(Send(board, "$RC08\r"), "$FFE9\r");
}

TEST(BoardCalibration, CalFailSetsTheFailFlags) {
  struct Case {
    bool fb, vc, vb;
    std::string reg0E, pageA10;
  };
  // Going by the expected values, a failed FB sets bit 4 of 0x0E, a failed VB sets bit 8 of 0x0E,
  // and a failed VC sets bit 4 of Page A 10; each flag touches only its own bit, and all three
  // together combine.
  const std::vector<Case> cases = {
      {false, false, false, "$0008\r", "$0009\r"}, {true, false, false, "$0018\r", "$0009\r"},
      {false, true, false, "$0008\r", "$0019\r"},  {false, false, true, "$0108\r", "$0009\r"},
      {true, true, true, "$0118\r", "$0019\r"},
  };
  for (const auto& c : cases) {
    Options opts;
    opts.failFb = c.fb;
    opts.failVc = c.vc;
    opts.failVb = c.vb;
    Board board(opts);
    EXPECT_EQ(Send(board, "$WC010020\r"), kAck);  // IP 32: bank 0
    // 0x1806 sets bits 12, 11, 2 and 1, so all four calibrations run from one write.
    EXPECT_EQ(Send(board, "$WC0F1806\r"), kAck);
    EXPECT_EQ(Send(board, "$RC0E\r"), c.reg0E);
    EXPECT_EQ(Send(board, "$WC07A000\r"), kAck);
    EXPECT_EQ(Send(board, "$RC08\r"), c.pageA10);
  }
}

TEST(BoardFaults, EachKindOnTheMatchingCommand) {
  using Parts = std::vector<std::pair<std::string, int>>;  // bytes, ms after the frame
  // Each fault holds a kind, a command name, nth (0 in every case here, and each case's matching
  // frames all get the fault) and ms for the timed kinds.
  struct Case {
    Fault fault;
    Parts wc;       // the answer to $WC000123
    std::string t;  // the answer to $T after it
    // 0x00 resets to 0x0020, so 0x0020 afterwards means the WC write was dropped, and 0x0123 means
    // it landed.
    uint16_t reg0;  // 0x00 afterwards
  };
  const std::string u8(8, 'U');
  // Silent and Nak drop the write, while the other kinds only change the reply. Flood over 6 ms
  // sends eight-'U' bursts at 0, 2 and 4 ms; Dup with 2 ms repeats the ACK 2 ms later; Echo
  // returns the frame before the ACK. A fault on T leaves WC alone, and "*" matches both frames.
  const std::vector<Case> cases = {
      {{Fault::Silent, "WC"}, {}, kAck, 0x0020},
      {{Fault::Nak, "WC"}, {{kNak, 0}}, kAck, 0x0020},
      {{Fault::Short, "WC"}, {{"$", 0}}, kAck, 0x0123},
      {{Fault::Garbage, "WC"}, {{"?\x06\r", 0}}, kAck, 0x0123},
      {{Fault::Late, "WC", 0, 120}, {{kAck, 120}}, kAck, 0x0123},
      {{Fault::CrLf, "WC"}, {{"$\x06\r\n", 0}}, kAck, 0x0123},
      {{Fault::Echo, "WC"}, {{"$WC000123\r", 0}, {kAck, 0}}, kAck, 0x0123},
      {{Fault::Split, "WC", 0, 30}, {{"$", 0}, {"\x06\r", 30}}, kAck, 0x0123},
      {{Fault::Flood, "WC", 0, 6}, {{u8, 0}, {u8, 2}, {u8, 4}}, kAck, 0x0123},
      {{Fault::Dup, "WC", 0, 2}, {{kAck, 0}, {kAck, 2}}, kAck, 0x0123},
      {{Fault::Nak, "T"}, {{kAck, 0}}, kNak, 0x0123},
      {{Fault::Garbage, "*"}, {{"?\x06\r", 0}}, "?\x06\r", 0x0123},
  };
  for (const auto& c : cases) {
    // Labels any failure with the fault kind, since the cases carry no names.
    SCOPED_TRACE(c.fault.kind);
    Options opts;
    opts.faults = {c.fault};
    Board board(opts);
    const std::string wc = "$WC000123\r";
    Parts parts;
    // Feed is called directly because several kinds split or multiply the reply, which Send would
    // flag.
    for (const Reply& r : board.Feed(reinterpret_cast<const uint8_t*>(wc.data()), wc.size()))
      parts.emplace_back(Bytes(r.bytes), r.delayMs);
    EXPECT_EQ(parts, c.wc);
    // The $T answer shows whether a fault aimed at WC also reaches the next frame.
    EXPECT_EQ(Send(board, "$T\r"), c.t);
    EXPECT_EQ(board.Main(0), c.reg0);
  }
}

TEST(BoardFaults, NthMatchingFrameOnly) {
  Options opts;
  // nth counts only frames that match the command, so the second RC is frame 3 overall; "*"
  // matches every frame, so the silent fault hits frame 5.
  opts.faults = {{Fault::Nak, "RC", 2}, {Fault::Silent, "*", 5}};
  Board board(opts);
  EXPECT_EQ(Send(board, "$RC00\r"), "$0020\r");  // RC #1, frame 1
  EXPECT_EQ(Send(board, "$T\r"), kAck);          // frame 2
  EXPECT_EQ(Send(board, "$RC00\r"), kNak);       // RC #2, frame 3
  EXPECT_EQ(Send(board, "$RC00\r"), "$0020\r");  // RC #3, frame 4
  // Each fault fires once, on its nth match; the frame after it gets its normal answer.
  EXPECT_EQ(Send(board, "$T\r"), "");            // frame 5
  EXPECT_EQ(Send(board, "$T\r"), kAck);
  // The F family shares one name for all packet digits.
  Options f;
  f.faults = {{Fault::Short, "F", 2}};
  Board fb(f);
  // A fresh board's buffer reads back as zero bytes.
  EXPECT_EQ(Send(fb, "$F5\r"), "$" + kZeros32 + "\r");
  EXPECT_EQ(Send(fb, "$WF\r"), kAck);
  // $WF has its own name and does not match "F", so $F6 is the second F frame and is cut short to
  // "$".
  EXPECT_EQ(Send(fb, "$F6\r"), "$");
}

TEST(BoardFaults, DisconnectAfterNFrames) {
  Options opts;
  // Once two frames have been answered, the board disconnects.
  opts.disconnectAfter = 2;
  Board board(opts);
  EXPECT_EQ(Send(board, "$T\r"), kAck);
  EXPECT_FALSE(board.Disconnected());
  EXPECT_EQ(Send(board, "$T\r"), kAck);
  EXPECT_TRUE(board.Disconnected());
  EXPECT_EQ(Send(board, "$T\r"), "");
  // The frame after the disconnect got no reply and is not counted.
  EXPECT_EQ(board.FrameCount(), 2u);
}

TEST(BoardFrames, CommandNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"$T\r", "T"},       {"$D1\r", "D"},        {"$S0\r", "S0"},   {"$S2\r", "S2"},
      {"$WS02\r", "WS"},   {"$WC0F1A2B\r", "WC"}, {"$RC0F\r", "RC"}, {"$WB0903\r", "WB"},
      {"$RB0903\r", "RB"}, {"$RI\r", "RI"},       {"$RH\r", "RH"},   {"$WI12345678\r", "WI"},
      {"$WH1234\r", "WH"}, {"$F1\r", "F"},        {"$F8\r", "F"},    {"$WF\r", "WF"},
      {"$RF\r", "RF"},     {"$X\r", ""},          {"T\r", ""},       {"$S3\r", ""},
  };
  // CommandOf keeps the digit of $S0..$S2 but folds every $F digit into "F"; an unknown command, a
  // missing '$' and an out-of-range strobe all give "". $WB0903 is named WB even though the board
  // refuses it.
  for (const auto& [frame, cmd] : cases) EXPECT_EQ(CommandOf(frame), cmd) << frame;
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The board's own record of every frame and what it sent back for it, faults included.
TEST(BoardRecords, EachFrameWithTheRepliesItGot) {
  Options options;
  // Silent hits the second WC; Split with 30 ms hits every RC.
  options.faults = {Fault{Fault::Silent, "WC", 2, 0}, Fault{Fault::Split, "RC", 0, 30}};
  Board board(options);
  const std::string input = "$WC050024\r$WC050025\r$RC05\r";
  (void)board.Feed(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  // Records holds one entry per frame with the replies as actually sent after faults.
  const std::vector<FrameRecord>& records = board.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].frame, "$WC050024\r");
  ASSERT_EQ(records[0].replies.size(), 1u);
  EXPECT_EQ(std::string(records[0].replies[0].bytes.begin(), records[0].replies[0].bytes.end()),
            "$\x06\r");
  EXPECT_EQ(records[1].frame, "$WC050025\r");
  // The silenced frame still gets a record, with an empty reply list.
  EXPECT_TRUE(records[1].replies.empty());
  ASSERT_EQ(records[2].replies.size(), 2u);
  // 0x05 reads 0024 because the silenced 0025 write was dropped; Split cuts that reply after "$00"
  // and sends the rest 30 ms later.
  EXPECT_EQ(std::string(records[2].replies[0].bytes.begin(), records[2].replies[0].bytes.end()),
            "$00");
  EXPECT_EQ(std::string(records[2].replies[1].bytes.begin(), records[2].replies[1].bytes.end()),
            "24\r");
  EXPECT_EQ(records[2].replies[1].delayMs, 30);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// A flipped bit lands with every write to its register, whichever way the write
// reaches it, and the frame that did it is noted; other registers are untouched.
TEST(BoardFlip, WritesToTheRegisterLandWithTheBitInverted) {
  Options options;
  // Each flip names a space, an index and a bit: 0x0A bit 3, Page A 3 bit 15, and bit 9 of byte
  // page B 14.
  options.flips = {BitFlip{BitFlip::Main, 0x0A, 3}, BitFlip{BitFlip::PageA, 3, 15},
                   BitFlip{BitFlip::PageB, 14, 9}};
  Board board(options);
  EXPECT_EQ(Send(board, "$WC0A1890\r"), kAck);
  // 0x1890 ^ 0x0008 is 0x1898, and the read returns the value as stored, flip included.
  EXPECT_EQ(Send(board, "$RC0A\r"), "$1898\r");
  EXPECT_EQ(board.Main(0x0A), 0x1898);
  EXPECT_EQ(Send(board, "$WC0B500B\r"), kAck);
  // 0x0B has no flip, so it stores exactly what was written.
  EXPECT_EQ(board.Main(0x0B), 0x500B);

  EXPECT_EQ(Send(board, "$WC073000\r"), kAck);  // PGAS 3
  EXPECT_EQ(Send(board, "$WC080102\r"), kAck);
  // 0x0102 ^ 0x8000 is 0x8102: the flip also applies to a write that arrives through the 0x08
  // window.
  EXPECT_EQ(board.PageA(3), 0x8102);

  EXPECT_EQ(Send(board, "$WC070700\r"), kAck);  // PGBS 14, a byte page
  EXPECT_EQ(Send(board, "$WB0903ABCDEF\r"), kAck);
  // Bit 9 of the 3-byte page falls in the middle byte as 0x02, turning CD into CF.
  EXPECT_EQ(board.BytePage(14), (std::vector<uint8_t>{0xAB, 0xCF, 0xEF}));
  EXPECT_EQ(Send(board, "$RB0903\r"), "$ABCFEF\r");

  const auto& records = board.Records();
  // Eight frames were sent; only the three writes that hit a flipped register carry a note naming
  // the flip, and reads and the other writes have "".
  ASSERT_EQ(records.size(), 8u);
  const std::vector<std::string> notes = {"(flip=0A:3)", "", "", "", "(flip=PA03:15)", "",
                                          "(flip=PB0E:9)", ""};
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(records[i].note, notes[i]) << i;
}

// A write the board refuses does not reach the chip, so nothing is flipped.
TEST(BoardFlip, RefusedWriteFlipsNothing) {
  Options options;
  options.flips = {BitFlip{BitFlip::Main, 0x05, 0}};
  options.faults = {Fault{Fault::Nak, "WC", 0, 0}};
  Board board(options);
  // The Nak fault refuses the write, so 0x05 keeps 0x0024 and no flip note is recorded.
  EXPECT_EQ(Send(board, "$WC050030\r"), kNak);
  EXPECT_EQ(board.Main(0x05), 0x0024);
  EXPECT_EQ(board.Records()[0].note, "");
}

}  // namespace
}  // namespace sim
