// SPDX-License-Identifier: GPL-3.0-or-later
// The ports Auto Scan tries and the port list shows.
#pragma once

#include <string>
#include <vector>

namespace rfreg {

struct PortInfo {
  std::string name;         // as the system names it: /dev/ttyUSB0, COM4
  std::string description;  // the adapter's description, "" when none
};

struct PortRequest {
  // Ports named by the user (--port) and the simulator's pty, in the order given.
  std::vector<std::string> named;
  // Use only `named`, never the system's ports, so that scripts and tests never
  // write to other devices.
  bool onlyNamed = false;
};

// Orders the candidates: the system's ports in natural order (ttyS2 before ttyS10,
// COM2 before COM10), then the named ones in the order given; a name appears once.
std::vector<PortInfo> OrderPorts(std::vector<PortInfo> system, const PortRequest& request);

// OrderPorts over the ports Qt SerialPort lists on this machine.
std::vector<PortInfo> ListPorts(const PortRequest& request);

// Names only, for AutoScan.
std::vector<std::string> PortNames(const std::vector<PortInfo>& ports);

// A port named by the user, as the serial port must open it. A bare name (no '/') is
// the device of that name: ttyUSB0 is /dev/ttyUSB0, even when a file of that name lies
// in the working folder, which in a shared folder such as /tmp anyone may have put
// there. A file is named as a path (./board, /tmp/board); a relative one becomes
// absolute. Network names (tcp://, rfc2217://) stay as given.
std::string ResolvePortName(const std::string& name);

}  // namespace rfreg
