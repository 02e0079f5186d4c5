// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/busy_gate.h"

namespace rfreg {

bool BusyGate::Allows(Request /*request*/) const {
  // Every request waits for the running operation: Load All and Init. RF put
  // registers back at their end, so even a field edit made meanwhile would be lost.
  return !busy_;
}

bool BusyGate::Allows(const Command& command) const {
  if (busy_) return false;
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

void BusyGate::SetFifoEnabled(FifoSide side, bool enabled) {
  if (side == FifoSide::None) return;
  const bool write = side == FifoSide::Tx;
  fifoEnabled_[write ? 0 : 1] = enabled;
  host_.SetFifoButtonEnabled(write, enabled);
}

BusyGate::Hold::Hold(BusyGate& gate) : gate_(gate), entered_(!gate.busy_) {
  if (!entered_) {
    ++gate_.refusals_;
    return;
  }
  gate_.busy_ = true;
  gate_.host_.SetBusy(true);
}

BusyGate::Hold::~Hold() {
  if (!entered_) return;
  gate_.busy_ = false;
  gate_.host_.SetBusy(false);
}

}  // namespace rfreg
