// SPDX-License-Identifier: GPL-3.0-or-later
// When a reply can be the answer to the frame just written, learned from the line.
//
// The board's protocol has no sequence numbers: a reply names neither its frame nor
// its place in the exchange. Whether the bytes that come in answer the frame waiting,
// or are a late, repeated or stray reply to an earlier one, can only be told by when
// they come. Lines differ widely in that:
// - a board with a UART at 57600 baud answers no sooner than the frame's wire time
//   (0.17 ms a byte) plus one byte;
// - a board with no UART in the path (a USB CDC device ignores the baud rate)
//   answers a frame of any length within a fraction of a millisecond;
// - a USB serial adapter holds the board's bytes until its latency timer ticks
//   (16 ms by default), a network port adds its own lag; replies then come 1 to
//   40 ms after their frame.
// So no figure fits every line, and this class keeps what the line has shown since
// its port was opened:
// - Shortest latency. The first exchange after opening cannot be answered by any
//   earlier frame, so its reply's first byte gives the line's latency without doubt;
//   every later reply that was taken lowers it further when it is faster.
// - Early window. Once eight replies have come no sooner than a UART allows, bytes
//   that come sooner after a frame's write than a quarter of the shortest latency,
//   and never later than the frame's own wire time, cannot be its reply: they are
//   stray. The quarter leaves room for a line's jitter (a USB CDC board polled every
//   1 ms answers in 1 to 2 ms). A line that once answered sooner than the wire gets no
//   early refusals at all: its latency is all scheduling and USB polling, and varies
//   tenfold (20 us to 0.6 ms on a pty, the first exchange after opening the slowest),
//   which is also why one reply, or a few, cannot open the window. A paced line then
//   refuses bytes during the first fifth of a millisecond, and a line that never
//   answered sooner than 16 ms refuses bytes that come during the frame's wire time.
// - Delay beyond the wire. For each reply of an operation, the time its first byte
//   came later than the wire allowed (on a line that proved faster than the wire,
//   the whole latency). The longest of the operation is kept.
// - Quiet check. When an operation ends, the line must stay quiet after the last
//   reply for twice the operation's longest delay and 2 ms more, at least 3 ms. A
//   board that repeated one reply shifts every later reply by one: each exchange
//   takes the reply of the frame before, and the last frame's own reply is still to
//   come. Each exchange then sees about half the true delay (the rest went by while
//   it waited for the reply it took), so the last real reply is due about one seen
//   delay after the last exchange; twice that leaves room for a line whose delay
//   varies. On a pty the check stays at 3 ms; behind a 16 ms adapter it is about
//   35 ms, and 50 ms with 8 ms of jitter.
// What timing still cannot tell apart:
// - A repeated reply that comes after the next frame's early window, when the next
//   frame then gets no reply of its own (silent): the copy is taken as its answer and
//   the line is in step again. This looks exactly like an honest exchange.
// - A repeat of an operation's last reply that comes after its quiet check: on a
//   pty a repeat 20 ms late; behind an adapter whose ticks jitter (16 ms, 8 ms of
//   jitter: replies 8 to 24 ms after their frame) a repeat held to a later tick now and
//   then. The reading it repeats was right, and the next operation finds the bytes
//   before its first frame.
// - A stray reply that comes after the early window: on a paced line 0.2 ms after
//   the write, on a line faster than the wire a few tens of microseconds. It is
//   taken for the answer, and the shift it makes is found later: by the bytes waiting
//   before the next frame, by a reply of the wrong form, or by the end's check.
// - Drain. After a failed command the line is drained until it has been quiet for
//   twice the command's time-out and the line's longest delay: a reply later than its
//   time-out comes later still behind an adapter that holds it to its next tick.
// - A reply so late that it comes after the drain's quiet time, when the next frame
//   gets no reply of its own: it is taken as that frame's answer. On a paced line
//   these are replies 150 to 200 ms after a frame with a 50 ms time-out; behind an
//   adapter the band moves by the adapter's delay (the fault campaign shows it behind
//   16 ms with 8 ms of jitter at seeds 809 and 924 of 1000, a reply 210 ms late).
// The protocol adds two rules that do not depend on timing: bytes waiting before a
// frame is written answer nothing, and a complete reply of the wrong form followed
// by more bytes means the line carries more replies than frames.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "link/serial_link.h"

namespace rfreg {

class ReplyTiming {
 public:
  using Duration = std::chrono::nanoseconds;

  // Replies no sooner than a UART allows before the early window opens.
  static constexpr int kRepliesBeforeWindow = 8;
  // Least time the end of an operation listens after the last reply.
  static constexpr std::chrono::milliseconds kQuietFloor{3};
  // Added to twice the longest delay for the end of the quiet check.
  static constexpr std::chrono::milliseconds kQuietMargin{2};

  // A port was opened (or opened again): nothing is known of it.
  void Forget();
  // An operation begins: its longest delay starts afresh.
  void BeginOperation() {
    longestDelay_ = Duration::zero();
    longestLatency_ = Duration::zero();
  }

  // The reply to a frame of `frameBytes` began `latency` after the frame's write,
  // and was taken.
  void Observe(size_t frameBytes, Duration latency);

  // Bytes sooner than this after the write of a frame of `frameBytes` are stray.
  // Zero until the line has shown it is paced.
  [[nodiscard]] Duration EarlyWindow(size_t frameBytes) const;
  // How long after the operation's last reply the line must stay quiet.
  [[nodiscard]] Duration QuietAfterLastReply() const;

  [[nodiscard]] std::optional<Duration> Shortest() const { return shortest_; }
  [[nodiscard]] bool FasterThanWire() const { return fasterThanWire_; }
  // The operation's longest delay beyond the wire (the whole latency on a line
  // faster than the wire).
  [[nodiscard]] Duration LongestDelay() const;
  // The same since the port was set: how much later than its time-out a late reply
  // may still come, held by an adapter or a network.
  [[nodiscard]] Duration LineDelay() const;

  // The frame's own time on a 57600 baud line.
  [[nodiscard]] static Duration WireTime(size_t bytes);
  // The soonest a UART line can deliver the first byte of a reply to the frame.
  [[nodiscard]] static Duration WireFloor(size_t frameBytes);

 private:
  std::optional<Duration> shortest_;
  bool fasterThanWire_ = false;
  int pacedReplies_ = 0;
  Duration longestDelay_ = Duration::zero();    // beyond the wire floor
  Duration longestLatency_ = Duration::zero();  // the whole time to the first byte
  // Both since the port was set.
  Duration lineDelay_ = Duration::zero();
  Duration lineLatency_ = Duration::zero();
};

}  // namespace rfreg
