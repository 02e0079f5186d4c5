// SPDX-License-Identifier: GPL-3.0-or-later
// The port check (rfreg-cli doctor, Help > Check port): what a port is, whether this
// user may open it, what it was given when asked for low latency, how long a board
// takes to answer on it against the wire time, and what would make it faster.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/autoscan.h"
#include "link/low_latency.h"
#include "link/protocol.h"
#include "link/serial_link.h"
#include "link/sysfs_port.h"

namespace rfreg {

struct PortCheck {
  std::string port;
  PortIdentity identity;
  bool permitted = true;
  bool opened = false;
  std::optional<LatencySetting> latency;
  std::optional<double> rttMs;  // median round trip of the $T exchanges; none without a board
  double wireMs = 0;            // the wire time of one exchange's bytes
  // The shortest time from a $T's write to the first byte of its reply, and whether
  // that was sooner than a 57600 baud line can carry the frame and a byte back.
  std::optional<double> latencyMs;
  bool fasterThanWire = false;
  std::vector<std::string> advice;
  bool Ok() const { return advice.empty(); }
};

// The exchanges a round trip is the median of.
inline constexpr int kRoundTrips = 20;

// Checks the port named `name`, opening it with `open` (and closing it again).
PortCheck CheckPort(const std::string& name, const LinkOpener& open,
                    const BoardProtocol::Pump& pump = {},
                    const std::filesystem::path& sysRoot = kSysRoot);
// Checks a port that is open already, through `protocol` on it.
PortCheck CheckOpenPort(SerialLink& link, BoardProtocol& protocol,
                        const std::filesystem::path& sysRoot = kSysRoot);
// A port that this user may not open.
PortCheck CheckDeniedPort(const DeniedPort& port, const std::filesystem::path& sysRoot = kSysRoot);

// The findings as lines for a person, each ending in a line break.
std::string PortCheckText(const PortCheck& check);

}  // namespace rfreg
