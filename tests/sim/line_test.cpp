// SPDX-License-Identifier: GPL-3.0-or-later
// When a frame is in at the board and when each reply byte reaches the host, for
// each line personality, on a clock of the test's own (a byte time of 1 ms keeps
// the figures readable).
#include "sim/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sim {
namespace {

using std::chrono::milliseconds;

const LineTime kOpened{std::chrono::hours(1)};

LineOptions Personality(Pacing pacing, std::optional<LatencyTimer> latency = std::nullopt) {
  return {pacing, milliseconds(1), latency};
}

// Bytes that reach the host together: how many, and when (ms after the port opened).
struct Arrival {
  size_t count;
  int ms;
  bool operator==(const Arrival&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Arrival& a) {
  return out << a.count << "@" << a.ms;
}

// Everything on the line, in the groups the host gets it in.
std::vector<Arrival> Drain(Line& line) {
  std::vector<Arrival> got;
  while (const auto next = line.NextArrival()) {
    const size_t count = line.Arrived(*next).size();
    got.push_back({count, static_cast<int>((*next - kOpened) / milliseconds(1))});
  }
  return got;
}

TEST(SimLine, ReplyArrivals) {
  struct Reply {
    size_t bytes;
    int delayMs;
  };
  struct Case {
    std::string name;
    LineOptions line;
    size_t frameBytes;
    int writtenMs;
    std::vector<Reply> replies;
    int wantInMs;
    std::vector<Arrival> want;
  };
  const LatencyTimer every16{16, 0, 1};
  const std::vector<Case> cases = {
      {"uart: in after the frame's wire time, reply bytes a byte time apart",
       Personality(Pacing::Uart),
       4,
       0,
       {{3, 0}},
       4,
       {{1, 5}, {1, 6}, {1, 7}}},
      {"uart: a late reply holds back the one after it",
       Personality(Pacing::Uart),
       4,
       0,
       {{2, 10}, {2, 0}},
       4,
       {{1, 15}, {1, 16}, {1, 17}, {1, 18}}},
      {"whole replies: the frame still takes its wire time",
       Personality(Pacing::UartWholeReplies),
       4,
       0,
       {{3, 0}, {3, 2}},
       4,
       {{3, 4}, {3, 6}}},
      {"no uart: answered the moment the frame is written, whatever its length",
       Personality(Pacing::None),
       36,
       0,
       {{3, 0}},
       0,
       {{3, 0}}},
      {"no uart: a late reply is late all the same",
       Personality(Pacing::None),
       36,
       0,
       {{3, 30}},
       0,
       {{3, 30}}},
      {"adapter: a reply waits for the next tick",
       Personality(Pacing::Uart, every16),
       4,
       0,
       {{3, 0}},
       4,
       {{3, 16}}},
      {"adapter: a byte that comes off the line at a tick leaves with it",
       Personality(Pacing::UartWholeReplies, every16),
       4,
       12,
       {{3, 0}},
       16,
       {{3, 16}}},
      {"adapter: a reply across ticks leaves in pieces",
       Personality(Pacing::Uart, every16),
       4,
       0,
       {{34, 0}},
       4,
       {{12, 16}, {16, 32}, {6, 48}}},
      {"adapter: 62 waiting bytes leave at once, the rest at the tick",
       Personality(Pacing::None, every16),
       4,
       5,
       {{70, 0}},
       5,
       {{62, 5}, {8, 16}}},
      {"adapter: a tick with nothing waiting sends nothing",
       Personality(Pacing::None, every16),
       4,
       0,
       {{3, 20}},
       0,
       {{3, 32}}},
      {"adapter: a repeated reply a tick later comes a tick later",
       Personality(Pacing::None, every16),
       4,
       3,
       {{3, 0}, {3, 16}},
       3,
       {{3, 16}, {3, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line line(c.line, kOpened);
    const LineTime in = line.Receive(c.frameBytes, kOpened + milliseconds(c.writtenMs));
    EXPECT_EQ(in - kOpened, milliseconds(c.wantInMs));
    for (const Reply& r : c.replies) {
      line.Send(std::vector<uint8_t>(r.bytes, '6'), in + milliseconds(r.delayMs));
    }
    EXPECT_EQ(Drain(line), c.want);
    EXPECT_TRUE(line.Empty());
  }
}

// Frames queue behind each other on a UART, a byte at a time as the pty feeds them;
// without one each is in as it is written.
TEST(SimLine, FramesOnAUartQueue) {
  Line uart(Personality(Pacing::Uart), kOpened);
  EXPECT_EQ(uart.Receive(1, kOpened) - kOpened, milliseconds(1));
  EXPECT_EQ(uart.Receive(1, kOpened) - kOpened, milliseconds(2));
  EXPECT_EQ(uart.Receive(3, kOpened + milliseconds(1)) - kOpened, milliseconds(5));
  EXPECT_EQ(uart.Receive(1, kOpened + milliseconds(9)) - kOpened, milliseconds(10));
  Line none(Personality(Pacing::None), kOpened);
  EXPECT_EQ(none.Receive(1, kOpened), kOpened);
  EXPECT_EQ(none.Receive(36, kOpened), kOpened);
}

// Jittered ticks: each delivery is at a tick or up to the jitter after it, never
// before a byte came off the line, in order, and a seed repeats its run.
TEST(SimLine, JitteredTicks) {
  const auto run = [](LatencyTimer timer) {
    Line line(Personality(Pacing::None, timer), kOpened);
    std::vector<Arrival> got;
    for (int sent = 1; sent < 400; sent += 7) {
      line.Send({'$', 6, '\r'}, kOpened + milliseconds(sent));
      const auto next = line.NextArrival();
      EXPECT_TRUE(next.has_value());
      const int ms = static_cast<int>((*next - kOpened) / milliseconds(1));
      const int tick = (sent + timer.ms - 1) / timer.ms * timer.ms;
      EXPECT_GE(ms, tick) << "sent at " << sent;
      EXPECT_LE(ms, tick + timer.jitterMs) << "sent at " << sent;
      if (!got.empty()) {
        EXPECT_GE(ms, got.back().ms);
      }
      got.push_back({line.Arrived(*next).size(), ms});
    }
    return got;
  };
  const std::vector<Arrival> first = run({16, 8, 7});
  EXPECT_EQ(run({16, 8, 7}), first);
  EXPECT_NE(run({16, 8, 8}), first);
  // Ticks late by different amounts: not one fixed delay.
  const auto [low, high] =
      std::minmax_element(first.begin(), first.end(),
                          [](const Arrival& a, const Arrival& b) { return a.ms % 16 < b.ms % 16; });
  EXPECT_LT(low->ms % 16, high->ms % 16);
}

// A tick later than the whole next period does not let the next packet overtake it.
TEST(SimLine, PacketsStayInOrder) {
  Line line(Personality(Pacing::None, LatencyTimer{1, 50, 3}), kOpened);
  for (int sent = 0; sent < 40; ++sent) {
    line.Send({static_cast<uint8_t>(sent)}, kOpened + milliseconds(sent) + milliseconds(1) / 2);
  }
  std::vector<uint8_t> order;
  LineTime last = kOpened;
  while (const auto next = line.NextArrival()) {
    EXPECT_GE(*next, last);
    last = *next;
    for (uint8_t b : line.Arrived(*next)) order.push_back(b);
  }
  ASSERT_EQ(order.size(), 40u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace sim
