// SPDX-License-Identifier: GPL-3.0-or-later
// What a user who may not open a serial port is told, and how to put it right.
#pragma once

#include <string>
#include <vector>

namespace rfreg {

// A port that exists but that this user may not read and write.
struct DeniedPort {
  std::string name;   // /dev/ttyUSB0
  std::string group;  // the group that may use it: dialout on Debian and Ubuntu
};

inline constexpr char kPermissionTitle[] = "Serial Port Permission";

// The message for ports that could not be opened for lack of permission (at least
// one): which ports, and the command that lets this user open them.
std::string PermissionHint(const std::vector<DeniedPort>& ports);

}  // namespace rfreg
