// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the board: Auto Scan over the candidate ports and the flag every board
// operation checks. Telling the user how it went is the operations' part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "link/permission_hint.h"
#include "link/serial_link.h"

namespace rfreg {

// Opens the named port; nullptr (or a closed link) when it cannot be opened.
// AutoScan opens the ports served over the network (IsNetworkPortName) on threads
// of its own, all at once: for those names an opener must be safe to call from any
// thread and at the same time. The links it gives are then used on the scanning
// thread.
using LinkOpener = std::function<std::unique_ptr<SerialLink>(const std::string& name)>;

struct LinkState {
  // True only after a scan that found a board and set its device number.
  bool DeviceFound = false;
  // Where the board was found: n for a port named COMn, otherwise the port's name.
  std::string CommPort_Value = "3";
  // Index, in the list given to the last scan, of the port where a board answered;
  // -1 until one did. Kept when a scan finds nothing.
  int selectedPortIndex = -1;
  // The open port, kept open after a scan until the next one.
  std::unique_ptr<SerialLink> port;
  // Ports of the last scan that exist but that this user may not open.
  std::vector<DeniedPort> deniedPorts;
};

enum class ScanOutcome { Found, SetIdFailed, NoDevice };

// "4" for "COM4" (any case), otherwise the name itself ("/dev/pts/5").
std::string PortValueText(const std::string& name);

// Tries `ports` in order and takes the first on which a board acknowledges $T.
// All ports that open are probed at the same time and given one shared 50 ms
// wait, so a scan without a board costs 50 ms in all instead of 50 ms a port;
// the lowest answering port still wins and the others are closed. The ports
// served over the network connect at the same time too, so that silent ones cost
// their connect time-out once, not once each. The running texts go through
// `protocol`; the chosen port becomes `protocol`'s link. A stop request of
// `protocol` (see WakeWaitingScans) ends the scan without a probe: NoDevice.
// Found: the device number was set, DeviceFound and CommPort_Value say where.
// SetIdFailed: the port stays open and DeviceFound keeps its value.
// NoDevice: DeviceFound is cleared; deniedPorts lists the ports this user may not open.
ScanOutcome AutoScan(LinkState& state, const std::vector<std::string>& ports,
                     const LinkOpener& open, BoardProtocol& protocol);

// Wakes every scan that waits for its network ports, so that it asks its stop
// request again: whoever sets a stop request from another thread calls this after.
void WakeWaitingScans();

}  // namespace rfreg
