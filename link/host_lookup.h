// SPDX-License-Identifier: GPL-3.0-or-later
// Host name lookup with a deadline, for connecting to network serial ports.
#pragma once

#include <string>
#include <vector>

#include "link/serial_link.h"

namespace rfreg {

class OpenAbort;

// GivenUp: the scan that opens the port was stopped before the answer came.
enum class LookupOutcome { Found, UnknownHost, Failed, TimedOut, GivenUp };

struct HostLookup {
  LookupOutcome outcome = LookupOutcome::Failed;
  // Numeric addresses in the resolver's order of preference (when Found).
  std::vector<std::string> addresses;
  // The resolver's reason (when Failed).
  std::string reason;
};

// The system resolver has no time-out of its own (a silent name server can hold
// it for many seconds), so the lookup runs on a thread of its own, which is left
// to finish alone when `deadline` passes first, or `abort` (if given) is requested.
HostLookup LookupHost(const std::string& host, SteadyTime deadline, OpenAbort* abort = nullptr);

}  // namespace rfreg
