// SPDX-License-Identifier: GPL-3.0-or-later
// Network port names of any bytes: the parser never crashes, and what it accepts
// has a host the connection string can carry and a port in range, and is written
// back into a name that parses the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "link/network_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::optional<rfreg::NetworkPort> port = rfreg::ParseNetworkPort(name);
  if (!port) return 0;
  if (!rfreg::IsNetworkPortName(name)) __builtin_trap();
  if (port->host.empty() || port->host.find(',') != std::string::npos) __builtin_trap();
  if (port->port < 1 || port->port > 65535) __builtin_trap();
  const bool bracketed = port->host.find(':') != std::string::npos;
  const std::string again =
      std::string(port->protocol == rfreg::NetworkProtocol::RawTcp ? "tcp://" : "rfc2217://") +
      (bracketed ? "[" + port->host + "]" : port->host) + ":" + std::to_string(port->port);
  const std::optional<rfreg::NetworkPort> back = rfreg::ParseNetworkPort(again);
  if (!back || back->protocol != port->protocol || back->host != port->host ||
      back->port != port->port) {
    __builtin_trap();
  }
  return 0;
}
