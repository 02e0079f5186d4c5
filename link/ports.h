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

// A port named by the user, as the serial port must open it. A relative name that
// exists in the working folder is that file (its absolute path), so that "board" is
// ./board and not /dev/board; any other name stays as given, and a plain device name
// (ttyUSB0) then opens the device of that name.
std::string ResolvePortName(const std::string& name);

}  // namespace rfreg
