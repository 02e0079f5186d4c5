// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/operations.h"

namespace rfreg {

// Holds the gate for the whole check and returns nothing if it is refused. With no names given, it
// checks the board's own open port (when a device was found) and then each port that was denied.
// Otherwise it checks each named port. Any check that is not Ok makes the result Failed.
std::vector<PortCheck> Operations::CheckPorts(const std::vector<std::string>& ports,
                                              const LinkOpener& open) {
  std::vector<PortCheck> checks;
  const BusyGate::Hold hold(gate_);
  if (!hold) {
    result_ = OpResult::Refused;
    return checks;
  }
  result_ = OpResult::Ok;
  // Null when there is no port or the port is closed, so both branches fall back to opening by
  // name.
  SerialLink* board = link_.port && link_.port->IsOpen() ? link_.port.get() : nullptr;
  // The board's port is already open here, and a port opens only once.
  const auto checkBoard = [&] {
    protocol_.BeginOperation();
    checks.push_back(CheckOpenPort(*board, protocol_));
    protocol_.EndOperation();
  };
  if (ports.empty()) {
    if (link_.DeviceFound && board != nullptr) checkBoard();
    for (const DeniedPort& denied : link_.deniedPorts) checks.push_back(CheckDeniedPort(denied));
  }
  for (const std::string& name : ports) {
    if (board != nullptr && board->Name() == name) {
      checkBoard();
    } else {
      // Other ports are opened through `open`, and their exchanges run on the protocol's pump.
      checks.push_back(CheckPort(name, open, protocol_.GetPump()));
    }
  }
  for (const PortCheck& check : checks) {
    if (!check.Ok()) result_ = OpResult::Failed;
  }
  return checks;
}

}  // namespace rfreg
