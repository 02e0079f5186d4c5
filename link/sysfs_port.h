// SPDX-License-Identifier: GPL-3.0-or-later
// What Linux's sysfs tells about a serial device: its driver, the USB adapter
// behind it and, for FTDI adapters, the latency timer. Every sysfs access of the
// program is here; `sysRoot` is "/sys" except in tests, which build a small tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rfreg {

inline const std::filesystem::path kSysRoot{"/sys"};

struct PortIdentity {
  // "pty", "usb-serial" (an adapter on USB), "serial" (a port of the machine),
  // "network" (tcp://, rfc2217://) or "unknown" (no such device, or not a tty).
  std::string kind = "unknown";
  std::string tty;      // the device's name in sysfs: ttyUSB0; "" when none
  std::string driver;   // the kernel module serving it: ftdi_sio, ch341, cp210x, ...
  std::string vendor;   // USB vendor and product ID as four hex digits: 0403, 6001
  std::string product;
  std::string description;  // the adapter's own product text, "" when none
};

// `device` is a path in /dev (a link to one is followed): /dev/ttyUSB0, /dev/pts/3.
PortIdentity IdentifyPort(const std::string& device,
                          const std::filesystem::path& sysRoot = kSysRoot);

// The FTDI latency timer file of `tty`, which only ftdi_sio ports have.
std::filesystem::path LatencyTimerFile(const std::string& tty,
                                       const std::filesystem::path& sysRoot = kSysRoot);
// Its value in ms; nothing when the port has no such timer or it cannot be read.
std::optional<int> ReadLatencyTimer(const std::string& tty,
                                    const std::filesystem::path& sysRoot = kSysRoot);
// False when the file is missing or this user may not write it.
bool WriteLatencyTimer(const std::string& tty, int ms,
                       const std::filesystem::path& sysRoot = kSysRoot);

}  // namespace rfreg
