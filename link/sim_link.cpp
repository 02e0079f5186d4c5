// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sim_link.h"

#include <algorithm>
#include <thread>

#include "sim/board.h"

namespace rfreg {
namespace {

class SteadyClock : public SimClock {
 public:
  SteadyTime Now() const override { return std::chrono::steady_clock::now(); }
  void SleepUntil(SteadyTime at) override { std::this_thread::sleep_until(at); }
};

}  // namespace

SimClock& SteadySimClock() {
  static SteadyClock clock;
  return clock;
}

bool SimLink::Open(const std::string& name) {
  Close();
  if (board_.Disconnected()) return false;
  name_ = name;
  open_ = true;
  return true;
}

void SimLink::Close() {
  open_ = false;
  hungUp_ = false;
  pending_.clear();
  input_.clear();
}

void SimLink::Deliver() {
  const auto now = clock_.Now();
  // Replies leave the board in order; a late one holds back those after it.
  while (!pending_.empty() && pending_.front().readyAt <= now) {
    const Bytes& bytes = pending_.front().bytes;
    const size_t room = kInputLimit - std::min(kInputLimit, input_.size());
    input_.insert(input_.end(), bytes.begin(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
    pending_.pop_front();
  }
}

void SimLink::FlushInput() {
  Deliver();
  input_.clear();
}

bool SimLink::Write(const Bytes& bytes) {
  if (!open_ || hungUp_) return false;
  // The board answers once the whole frame has reached it over the line.
  const auto now =
      clock_.Now() + std::chrono::duration_cast<SteadyTime::duration>(kByteTime * bytes.size());
  for (sim::Reply& reply : board_.Feed(bytes.data(), bytes.size(), now)) {
    SteadyTime readyAt = now + std::chrono::milliseconds(reply.delayMs);
    if (!pending_.empty()) readyAt = std::max(readyAt, pending_.back().readyAt);
    pending_.push_back({readyAt, std::move(reply.bytes)});
  }
  // The board answers the frame that ends the connection, then goes away.
  if (board_.Disconnected()) hungUp_ = true;
  return true;
}

size_t SimLink::WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) {
  for (;;) {
    Deliver();
    if (input_.size() >= n || !open_ || HungUp()) return input_.size();
    const auto now = clock_.Now();
    if (now > deadline) return input_.size();
    // Nothing can change before the next reply is due or the deadline has passed.
    SteadyTime wake = deadline + std::chrono::microseconds(1);
    if (!pending_.empty()) wake = std::min(wake, pending_.front().readyAt);
    clock_.SleepUntil(wake);
    if (pump) pump();
  }
}

Bytes SimLink::ReadAll() {
  Deliver();
  Bytes out;
  out.swap(input_);
  return out;
}

}  // namespace rfreg
