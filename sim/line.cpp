// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/line.h"

#include <algorithm>

namespace sim {
namespace {

using std::chrono::nanoseconds;

// One well-mixed number for each tick, so that a tick's jitter does not depend on
// which ticks before it carried bytes.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

Line::Line(LineOptions options, LineTime epoch)
    : options_(options), epoch_(epoch), rxEnd_(epoch), txEnd_(epoch), lastPacketAt_(epoch) {}

LineTime Line::Receive(size_t count, LineTime at) {
  if (options_.pacing == Pacing::None) return at;
  // Each byte is in when its last bit is, never before the byte ahead of it.
  rxEnd_ = std::max(at, rxEnd_) + options_.byteTime * static_cast<int64_t>(count);
  return rxEnd_;
}

LineTime Line::Send(const std::vector<uint8_t>& bytes, LineTime ready) {
  const LineTime start = std::max(ready, txEnd_);
  const bool paced = options_.pacing == Pacing::Uart;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const LineTime off = paced ? start + options_.byteTime * static_cast<int64_t>(i + 1) : start;
    if (options_.latency) {
      ThroughAdapter(bytes[i], off);
    } else {
      onTheWay_.push_back({bytes[i], off});
    }
  }
  txEnd_ = paced ? start + options_.byteTime * static_cast<int64_t>(bytes.size()) : start;
  return start;
}

nanoseconds Line::TickJitter(int64_t tick) const {
  const uint64_t spanUs = static_cast<uint64_t>(options_.latency->jitterMs) * 1000;
  if (spanUs == 0) return nanoseconds(0);
  const uint64_t us = Mix(options_.latency->seed ^ Mix(static_cast<uint64_t>(tick))) % (spanUs + 1);
  return std::chrono::microseconds(us);
}

void Line::ThroughAdapter(uint8_t byte, LineTime at) {
  const nanoseconds period = std::chrono::milliseconds(options_.latency->ms);
  // The first tick at or after the byte: it goes to the host with that tick's packet.
  const nanoseconds since = std::max(at - epoch_, nanoseconds(1));
  const int64_t tick = (since.count() + period.count() - 1) / period.count();
  if (packetBytes_ > 0 && tick != packetTick_) {
    // The packet being filled left at its own tick.
    lastPacketAt_ = packetDue_;
    packetBytes_ = 0;
  }
  const uint64_t number = taken_ + onTheWay_.size();
  if (packetBytes_ == 0) {
    packetTick_ = tick;
    packetFirst_ = number;
    // Packets reach the host in order, even when one tick is later than the next.
    packetDue_ = std::max(epoch_ + period * tick + TickJitter(tick), lastPacketAt_);
  }
  onTheWay_.push_back({byte, packetDue_});
  if (++packetBytes_ < kAdapterPacket) return;
  // A full packet does not wait for the tick.
  const LineTime now = std::max(at, lastPacketAt_);
  for (uint64_t n = std::max(packetFirst_, taken_); n <= number; ++n) {
    onTheWay_[static_cast<size_t>(n - taken_)].at = now;
  }
  lastPacketAt_ = now;
  packetBytes_ = 0;
}

std::optional<LineTime> Line::NextArrival() const {
  if (onTheWay_.empty()) return std::nullopt;
  return onTheWay_.front().at;
}

std::vector<uint8_t> Line::Arrived(LineTime now) {
  std::vector<uint8_t> bytes;
  while (!onTheWay_.empty() && onTheWay_.front().at <= now) {
    bytes.push_back(onTheWay_.front().byte);
    onTheWay_.pop_front();
    ++taken_;
  }
  return bytes;
}

}  // namespace sim
