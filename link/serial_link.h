// SPDX-License-Identifier: GPL-3.0-or-later
// The byte pipe to the evaluation board. The protocol talks only to this
// interface, so that a real port, a pseudo-terminal and the in-process simulator
// are interchangeable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/low_latency.h"

namespace rfreg {

using Bytes = std::vector<uint8_t>;
using SteadyTime = std::chrono::steady_clock::time_point;

// One byte on the board's line: 10 bits at 57600 baud.
inline constexpr std::chrono::nanoseconds kByteTime{173'611};

class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // Opens the named port at 57600 baud, 8 data bits, no parity, 1 stop bit, no flow
  // control. False when the port does not exist, is in use or cannot be configured.
  [[nodiscard]] virtual bool Open(const std::string& name) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The name the port was opened with ("" before the first Open).
  virtual std::string Name() const = 0;
  // After an Open that failed because this user may not read and write the port: the
  // group that may, so that the user can be told to join it. Nothing otherwise.
  virtual std::optional<std::string> DeniedGroup() const { return std::nullopt; }
  // What the last Open got when it asked the device for low latency; nothing for a
  // link that has no such setting (network, simulator).
  virtual std::optional<LatencySetting> Latency() const { return std::nullopt; }

  // Drops every byte that is waiting, in the driver and in our own buffer.
  virtual void FlushInput() = 0;
  // Sends all bytes in one write; false when the port is closed, hung up or refuses.
  [[nodiscard]] virtual bool Write(const Bytes& bytes) = 0;
  // Returns the number of bytes waiting once at least `n` are there, once `deadline`
  // has passed (strictly), or at once after a hang-up. Sleeps until one of those
  // can have happened, never waking on a timer of its own; `pump` (may be empty)
  // serves the user's events after each wake-up. A link that waits in the
  // application's event loop serves them there instead.
  virtual size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) = 0;
  // Takes every byte that is waiting (possibly none). What arrives while nobody
  // reads is kept only up to a bound, as in a driver's buffer.
  virtual Bytes ReadAll() = 0;
  // The other side went away (adapter unplugged, pty closed). Sticky until Close.
  virtual bool HungUp() const = 0;
  // The time that WaitForBytes measures deadlines against: the steady clock, unless
  // the link simulates its board's timing on a clock of its own.
  virtual SteadyTime Now() const { return std::chrono::steady_clock::now(); }
};

}  // namespace rfreg
