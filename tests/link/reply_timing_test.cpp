// SPDX-License-Identifier: GPL-3.0-or-later
// What the line's reply timing allows, for the three kinds of line a board is found
// behind: a UART at 57600 baud, a USB CDC board with no UART, a USB adapter whose
// latency timer holds replies.
#include "link/reply_timing.h"

#include <gtest/gtest.h>

namespace rfreg {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// "$WC070480\r", "$T\r" and a 41-byte page write.
constexpr size_t kWrite = 10, kTest = 3, kLongest = 47;

nanoseconds Wire(size_t bytes) {
  return ReplyTiming::WireTime(bytes);
}

// A line's first replies say little: the first exchange after opening a port is its
// slowest, and a board without a UART may well take longer than a short frame's wire.
TEST(ReplyTiming, NothingIsRefusedEarlyBeforeEightPacedReplies) {
  ReplyTiming timing;
  EXPECT_EQ(timing.EarlyWindow(kWrite), nanoseconds::zero());
  EXPECT_EQ(timing.QuietAfterLastReply(), milliseconds(3));
  for (int i = 1; i < ReplyTiming::kRepliesBeforeWindow; ++i) {
    timing.Observe(kTest, microseconds(800));
    EXPECT_EQ(timing.EarlyWindow(kWrite), nanoseconds::zero()) << i;
  }
  timing.Observe(kTest, microseconds(800));
  EXPECT_EQ(timing.EarlyWindow(kWrite), microseconds(200));
}

// `first`, then `then` until the early window could open.
std::vector<std::pair<size_t, nanoseconds>> Replies(std::pair<size_t, nanoseconds> first,
                                                    std::pair<size_t, nanoseconds> then) {
  std::vector<std::pair<size_t, nanoseconds>> replies = {first};
  replies.resize(ReplyTiming::kRepliesBeforeWindow, then);
  return replies;
}

TEST(ReplyTiming, FollowsWhatEachKindOfLineShowed) {
  struct Case {
    const char* line;
    std::vector<std::pair<size_t, nanoseconds>> replies;  // frame length, first byte's latency
    bool fasterThanWire;
    nanoseconds windowShort, windowLong;  // for kWrite and kLongest
    nanoseconds quiet;                    // after the last reply
  };
  const nanoseconds paced = Wire(kTest + 1) + microseconds(40);
  const std::vector<Case> cases = {
      // The first reply came 40 us after the wire allowed it; a long frame then
      // came with the same delay.
      {"a UART at 57600 baud",
       Replies({kTest, paced}, {kLongest, Wire(kLongest + 1) + microseconds(40)}),
       false, std::min(Wire(kWrite), paced / 4), paced / 4,
       milliseconds(3)},
      // Whatever the frame's length, 150 us to 2 ms.
      {"a USB CDC board", Replies({kTest, microseconds(150)}, {kLongest, milliseconds(2)}), true,
       nanoseconds::zero(), nanoseconds::zero(), milliseconds(6)},
      // A 16 ms latency timer: the first reply at its tick, the next one sooner.
      {"a 16 ms adapter", Replies({kTest, milliseconds(16)}, {kWrite, milliseconds(5)}), false,
       nanoseconds(milliseconds(5)) / 4, nanoseconds(milliseconds(5)) / 4,
       2 * (milliseconds(16) - Wire(kTest + 1)) + milliseconds(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReplyTiming timing;
    for (const auto& [frame, latency] : c.replies) timing.Observe(frame, latency);
    EXPECT_EQ(timing.FasterThanWire(), c.fasterThanWire);
    EXPECT_EQ(timing.EarlyWindow(kWrite), c.windowShort);
    EXPECT_EQ(timing.EarlyWindow(kLongest), c.windowLong);
    EXPECT_EQ(timing.QuietAfterLastReply(), c.quiet);
  }
}

// The longest delay belongs to one operation; what the line is belongs to the port.
TEST(ReplyTiming, AnOperationForgetsItsDelaysAndAPortEverything) {
  ReplyTiming timing;
  timing.Observe(kTest, microseconds(100));
  timing.Observe(kTest, milliseconds(30));
  ASSERT_TRUE(timing.FasterThanWire());
  timing.BeginOperation();
  EXPECT_EQ(timing.LongestDelay(), nanoseconds::zero());
  EXPECT_EQ(timing.LineDelay(), milliseconds(30));
  EXPECT_EQ(timing.Shortest(), microseconds(100));
  timing.Forget();
  EXPECT_FALSE(timing.FasterThanWire());
  EXPECT_EQ(timing.Shortest(), std::nullopt);
  EXPECT_EQ(timing.LineDelay(), nanoseconds::zero());
}

}  // namespace
}  // namespace rfreg
