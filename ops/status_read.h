// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's status at one moment: every status field of every register that the
// read list can read, with the row reads the lists use.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/fields.h"

namespace rfreg {

struct StatusValue {
  std::string registerId;  // "00", "PA03", "PB0F"
  std::string label;       // as the read-back decode prints it, without "=": "CSC[2:0]"
  int64_t value = 0;
  std::string bits;  // binary digits as the decode prints them: "101"
};

struct StatusReading {
  std::chrono::steady_clock::time_point at;  // when the read began
  std::vector<StatusValue> values;           // register by register, in list order
  bool ok = false;
  bool boardLost = false;      // the port went away during the read
  bool stopped = false;        // a poll stopped by the user before the last register
  std::string failedRegister;  // id of the register whose read failed
};

// The registers a status read reads: the "Read" rows whose read-back shows status
// fields, in list order.
std::vector<const RegisterDesc*> StatusRegisters();

// One entry per value of `current`: true where the value differs from the same field
// of `previous` (false for every field when `previous` has none of them).
std::vector<bool> ChangedSince(const StatusReading& previous, const StatusReading& current);

// Why watching ended after `reading` failed: "Watching stopped: the board is lost" or
// "Watching stopped: reading PA03 failed".
std::string WatchStopText(const StatusReading& reading);

}  // namespace rfreg
