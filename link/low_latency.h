// SPDX-License-Identifier: GPL-3.0-or-later
// Asking a real serial device to pass on what it receives at once: USB adapters
// hold replies back to fill their packets (an FTDI chip up to its latency timer,
// 16 ms by default), which costs more than the wire time of a whole exchange.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "link/sysfs_port.h"

namespace rfreg {

// What a port gave when it was asked for low latency; empty fields: the port has
// no such setting (a pty, a network port).
struct LatencySetting {
  std::optional<int> timerMs;  // FTDI latency timer, after the request
  bool timerChangeable = false;  // this program could set it (or it was 1 already)
  std::optional<bool> lowLatency;  // the driver's ASYNC_LOW_LATENCY flag, after the request
  bool lowLatencyChangeable = false;
  std::optional<int> timerWasMs;  // FTDI latency timer, as found before the request
};

// The timer value asked for: the chip passes its buffer on after 1 ms.
inline constexpr int kLowLatencyTimerMs = 1;

// Sets ASYNC_LOW_LATENCY on the open descriptor `fd` of `device` and, for an FTDI
// adapter, its latency timer to 1 ms where this user may. Never fails: a driver
// that refuses is only noted. Does nothing outside Linux.
LatencySetting RequestLowLatency(int fd, const std::string& device,
                                 const std::filesystem::path& sysRoot = kSysRoot);

}  // namespace rfreg
