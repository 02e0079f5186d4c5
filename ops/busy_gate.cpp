// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/busy_gate.h"

namespace rfreg {

bool BusyGate::Allows(Request /*request*/) const {
  // Every request waits for the running operation: Load All and Init. RF put
  // registers back at their end, so even a field edit made meanwhile would be lost.
  // A poll is short: what comes meanwhile is kept for its end.
  return !busy_ || polling_;
}

bool BusyGate::Allows(const Command& command) const {
  if (busy_ && !polling_) return false;
  switch (command.fifo) {
    case FifoSide::None:
      break;
    case FifoSide::Tx:
      return fifoEnabled_[0];
    case FifoSide::Rx:
      return fifoEnabled_[1];
  }
  return true;
}

bool BusyGate::Admit(Request request) {
  if (Allows(request)) return true;
  ++refusals_;
  return false;
}

bool BusyGate::Admit(const Command& command) {
  if (Allows(command)) return true;
  ++refusals_;
  return false;
}

bool BusyGate::Defer(std::function<void()> work) {
  if (!Polling()) return false;
  deferred_.push_back(std::move(work));
  return true;
}

void BusyGate::SetFifoEnabled(FifoSide side, bool enabled) {
  if (side == FifoSide::None) return;
  const bool write = side == FifoSide::Tx;
  fifoEnabled_[write ? 0 : 1] = enabled;
  host_.SetFifoButtonEnabled(write, enabled);
}

BusyGate::Hold::Hold(BusyGate& gate, HoldKind kind)
    : gate_(gate), entered_(!gate.busy_), kind_(kind) {
  if (!entered_) {
    ++gate_.refusals_;
    return;
  }
  gate_.busy_ = true;
  if (kind_ == HoldKind::Poll) {
    gate_.polling_ = true;
    gate_.host_.SetPolling(true);
  } else {
    gate_.host_.SetBusy(true);
  }
}

BusyGate::Hold::~Hold() {
  if (!entered_) return;
  gate_.busy_ = false;
  if (kind_ != HoldKind::Poll) {
    gate_.host_.SetBusy(false);
    return;
  }
  gate_.polling_ = false;
  gate_.host_.SetPolling(false);
  // What waited runs now, oldest first. Work may start a poll of its own, whose end
  // then runs the rest: each item is taken off before it runs.
  while (!gate_.deferred_.empty() && !gate_.busy_) {
    std::function<void()> work = std::move(gate_.deferred_.front());
    gate_.deferred_.pop_front();
    work();
  }
}

}  // namespace rfreg
