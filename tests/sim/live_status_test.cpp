// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sim/board.h"

namespace sim {
namespace {

// The 16-bit value of a read reply "$HHHH\r".
int ReadValue(Board& board, const std::string& frame) {
  const auto replies = board.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  EXPECT_EQ(replies.size(), 1u);
  const std::string text(replies[0].bytes.begin(), replies[0].bytes.end());
  EXPECT_EQ(text.size(), 6u) << text;
  return std::stoi(text.substr(1, 4), nullptr, 16);
}

void Frame(Board& board, const std::string& frame) {
  static_cast<void>(board.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
}

// Twenty reads in each state: the flags stay, the measurement moves within its band.
TEST(LiveStatus, MeasuredFieldsMoveAroundTheStateLevel) {
  const struct {
    std::string strobe;
    std::string select;  // page select before the read, or ""
    std::string read;
    int fixedBits;  // the bits that must not move
    int fixed;
    int low, high;  // the moving part's range
    bool moves;
  } cases[] = {
      {"$WS04\r", "", "$RC0C\r", 0xFF00, 0xE800, 0x5A - 6, 0x5A + 6, true},  // RSSI in RX
      {"$WS02\r", "", "$RC0C\r", 0xFF00, 0xC000, 0x80 - 2, 0x80 + 2, true},  // supply in standby
      {"$WS00\r", "", "$RC0C\r", 0xFFFF, 0x0000, 0, 0, false},               // asleep
      {"$WS02\r", "$WC071000\r", "$RC08\r", 0xFC00, 0x0000, 500 - 3, 500 + 3, true},  // RCO
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strobe + c.read);
    Board board(Options{.liveStatus = true});
    Frame(board, c.strobe);
    if (!c.select.empty()) Frame(board, c.select);
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
      const int v = ReadValue(board, c.read);
      EXPECT_EQ(v & c.fixedBits, c.fixed);
      const int moving = v & ~c.fixedBits & 0xFFFF;
      EXPECT_GE(moving, c.low);
      EXPECT_LE(moving, c.high);
      seen.insert(moving);
    }
    EXPECT_EQ(seen.size() > 1, c.moves);
  }
}

}  // namespace
}  // namespace sim
