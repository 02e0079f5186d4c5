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
  // An adapter's timer runs from the moment its port is opened.
  line_ = sim::Line(lineOptions_, clock_.Now());
  return true;
}

void SimLink::Close() {
  open_ = false;
  hungUp_ = false;
  line_ = sim::Line(lineOptions_, clock_.Now());
  input_.clear();
}

void SimLink::Deliver() {
  // Replies leave the board in order; a late one holds back those after it.
  const Bytes bytes = line_.Arrived(clock_.Now());
  const size_t room = kInputLimit - std::min(kInputLimit, input_.size());
  input_.insert(input_.end(), bytes.begin(),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
}

void SimLink::FlushInput() {
  Deliver();
  input_.clear();
}

bool SimLink::Write(const Bytes& bytes) {
  if (!open_ || hungUp_) return false;
  // The board answers once the whole frame has reached it over the line.
  const auto in = line_.Receive(bytes.size(), clock_.Now());
  for (const sim::Reply& reply : board_.Feed(bytes.data(), bytes.size(), in)) {
    line_.Send(reply.bytes, in + std::chrono::milliseconds(reply.delayMs));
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
    if (const auto next = line_.NextArrival()) wake = std::min(wake, *next);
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
