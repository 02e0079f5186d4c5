// SPDX-License-Identifier: GPL-3.0-or-later
// The line between the host and the board: when a frame the host wrote is in at
// the board, and when each byte of a reply reaches the host. Real boards differ
// here (a UART at 57600 baud, a USB CDC board without one, a USB serial adapter
// that holds replies), and the host must be right with each of them, so the
// simulator offers them as personalities beside its default.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace sim {

using LineTime = std::chrono::steady_clock::time_point;

// How the board's end of the line moves bytes.
enum class Pacing {
  // A UART both ways: a frame byte is in one byte time after it started (never before
  // the byte ahead of it), and reply bytes leave one byte time apart.
  Uart,
  // Frames as Uart; a reply leaves whole once it starts.
  UartWholeReplies,
  // No UART in the path (a USB CDC board ignores the baud rate): a frame is in as
  // soon as it is written, and a reply leaves whole.
  None,
};

// A USB serial adapter between the line and the host: what comes off the board's
// UART is held until the adapter's latency timer ticks (every `ms`, each tick late by
// a random 0..`jitterMs` drawn from `seed`), or leaves at once when a packet of
// kAdapterPacket bytes is waiting. Frames to the board are not held.
struct LatencyTimer {
  int ms = 16;
  int jitterMs = 0;
  uint64_t seed = 1;
};
// The data bytes of one USB packet of such an adapter (64 less 2 status bytes).
inline constexpr size_t kAdapterPacket = 62;

struct LineOptions {
  Pacing pacing = Pacing::Uart;
  // One byte on the line: 10 bits at 57600 baud.
  std::chrono::nanoseconds byteTime{173'611};
  std::optional<LatencyTimer> latency = std::nullopt;
};

class Line {
 public:
  // `epoch`: when the port was opened; the adapter's ticks count from it.
  Line(LineOptions options, LineTime epoch);

  // `count` bytes written by the host at `at`: the time the last of them is in at the
  // board.
  [[nodiscard]] LineTime Receive(size_t count, LineTime at);
  // The board sends `bytes` no sooner than `ready`, after everything it sent before.
  // Returns when the first of them leaves the board.
  LineTime Send(const std::vector<uint8_t>& bytes, LineTime ready);
  // When the next byte on the way reaches the host; nothing while none is.
  [[nodiscard]] std::optional<LineTime> NextArrival() const;
  // The bytes that have reached the host by `now`, in order, taken off the line.
  [[nodiscard]] std::vector<uint8_t> Arrived(LineTime now);
  [[nodiscard]] bool Empty() const { return onTheWay_.empty(); }

 private:
  struct OnTheWay {
    uint8_t byte;
    LineTime at;  // when it reaches the host
  };
  // A byte that came off the board's UART at `at` goes on to the host.
  void ThroughAdapter(uint8_t byte, LineTime at);
  [[nodiscard]] std::chrono::nanoseconds TickJitter(int64_t tick) const;

  LineOptions options_;
  LineTime epoch_;
  LineTime rxEnd_, txEnd_;  // when the last byte to and from the board is through
  std::deque<OnTheWay> onTheWay_;
  uint64_t taken_ = 0;  // bytes taken off the line so far: onTheWay_[0]'s number
  // The adapter's packet being filled: its tick, its bytes from byte number
  // `packetFirst_`, and when it goes to the host unless it fills up first.
  int64_t packetTick_ = 0;
  size_t packetBytes_ = 0;
  uint64_t packetFirst_ = 0;
  LineTime packetDue_{}, lastPacketAt_{};
};

}  // namespace sim
