// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind from the PC, cut into reads anywhere: the simulated board never
// fails, answers each frame it takes once, in the reply grammar ('$', the
// acknowledge byte, NAK or upper-case hex digits, then CR), and never takes a frame
// longer than its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sim/board.h"

namespace {

bool IsReply(const std::vector<uint8_t>& r) {
  if (r.size() < 3 || r.front() != '$' || r.back() != '\r') return false;
  if (r.size() == 3 && (r[1] == 6 || r[1] == 21)) return true;
  return std::all_of(r.begin() + 1, r.end() - 1,
                     [](uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte sets the size of the reads, the second a fault on every frame
  // (or none), so that the fault paths see the same input.
  const size_t chunk = 1 + data[0] % 16;
  sim::Options options;
  if (data[1] % 10 < 9) {
    options.faults.push_back(
        sim::Fault{static_cast<sim::Fault::Kind>(data[1] % 10), "*", 0, data[1] / 10});
  }
  sim::Board plain;
  sim::Board faulty(options);
  size_t ends = 0;
  for (size_t at = 2; at < size; at += chunk) {
    const size_t n = std::min(chunk, size - at);
    ends += static_cast<size_t>(std::count(data + at, data + at + n, '\r'));
    const size_t before = plain.FrameCount();
    const auto replies = plain.Feed(data + at, n);
    if (replies.size() != plain.FrameCount() - before) __builtin_trap();
    for (const sim::Reply& r : replies) {
      if (!IsReply(r.bytes) || r.delayMs != 0) __builtin_trap();
    }
    for (const sim::Reply& r : faulty.Feed(data + at, n)) {
      if (r.bytes.size() > 2 * sim::Board::kMaxFrame) __builtin_trap();
    }
  }
  if (plain.FrameCount() > ends + size / sim::Board::kMaxFrame) __builtin_trap();
  if (faulty.FrameCount() != plain.FrameCount()) __builtin_trap();
  return 0;
}
