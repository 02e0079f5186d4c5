// SPDX-License-Identifier: GPL-3.0-or-later
// Time that passes only while the link waits for the board: the in-process board's
// late replies, splits, floods and packet air times take no real time, and come in
// the same order.
#pragma once

#include <algorithm>

#include "link/sim_link.h"

namespace rfreg::testing {

class WaitOnlyClock : public SimClock {
 public:
  SteadyTime Now() const override { return now_; }
  void SleepUntil(SteadyTime at) override { now_ = std::max(now_, at); }

 private:
  SteadyTime now_{};
};

}  // namespace rfreg::testing
