// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/reply_timing.h"

#include <algorithm>

namespace rfreg {

ReplyTiming::Duration ReplyTiming::WireTime(size_t bytes) {
  return kByteTime * static_cast<long>(bytes);
}

ReplyTiming::Duration ReplyTiming::WireFloor(size_t frameBytes) {
  return WireTime(frameBytes + 1);
}

void ReplyTiming::Forget() {
  shortest_.reset();
  fasterThanWire_ = false;
  pacedReplies_ = 0;
  lineDelay_ = lineLatency_ = Duration::zero();
  BeginOperation();
}

void ReplyTiming::Observe(size_t frameBytes, Duration latency) {
  latency = std::max(latency, Duration::zero());
  shortest_ = shortest_ ? std::min(*shortest_, latency) : latency;
  // Sooner than the frame's own wire time: no UART carried it. (A link that hands on
  // each reply whole, the byte's time short, is still a UART line.)
  if (latency < WireTime(frameBytes)) fasterThanWire_ = true;
  if (latency >= WireFloor(frameBytes)) ++pacedReplies_;
  longestLatency_ = std::max(longestLatency_, latency);
  longestDelay_ = std::max(longestDelay_, latency - WireFloor(frameBytes));
  lineLatency_ = std::max(lineLatency_, longestLatency_);
  lineDelay_ = std::max(lineDelay_, longestDelay_);
}

ReplyTiming::Duration ReplyTiming::LineDelay() const {
  return fasterThanWire_ ? lineLatency_ : lineDelay_;
}

ReplyTiming::Duration ReplyTiming::LongestDelay() const {
  return fasterThanWire_ ? longestLatency_ : longestDelay_;
}

ReplyTiming::Duration ReplyTiming::EarlyWindow(size_t frameBytes) const {
  if (fasterThanWire_ || pacedReplies_ < kRepliesBeforeWindow) return Duration::zero();
  return std::min(WireTime(frameBytes), *shortest_ / 4);
}

ReplyTiming::Duration ReplyTiming::QuietAfterLastReply() const {
  return std::max<Duration>(kQuietFloor, 2 * LongestDelay() + kQuietMargin);
}

}  // namespace rfreg
