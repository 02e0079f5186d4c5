// Finding the board: Auto Scan over the candidate ports, the flag every board
// operation checks, and the guard that refuses operations until a board was found.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "link/serial_link.h"
#include "model/host.h"

namespace rfreg {

// Opens the named port; nullptr (or a closed link) when it cannot be opened.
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
};

enum class ScanOutcome { Found, SetIdFailed, NoDevice };

// "4" for "COM4" (any case), otherwise the name itself ("/dev/pts/5").
std::string PortValueText(const std::string& name);

// Tries `ports` in order and takes the first on which a board acknowledges $T.
// All ports that open are probed at the same time and given one shared 50 ms
// wait, so a scan without a board costs 50 ms in all instead of 50 ms a port;
// the lowest answering port still wins and the others are closed. Status texts go
// through `protocol`, message boxes through `host`; the chosen port becomes
// `protocol`'s link. When no board answered and this user may not open some of the
// ports, a second box names them and says how to get access.
ScanOutcome AutoScan(LinkState& state, const std::vector<std::string>& ports,
                     const LinkOpener& open, BoardProtocol& protocol, Host& host);

// The box every board operation shows while no board was found.
void show_message(Host& host);

// True when a board was found; otherwise shows show_message and the caller stops
// without sending anything.
[[nodiscard]] bool DeviceGuard(const LinkState& state, Host& host);

}  // namespace rfreg
