// SPDX-License-Identifier: GPL-3.0-or-later
// Names of serial ports served over the network (ser2net): tcp://HOST:PORT for a
// raw TCP port, rfc2217://HOST:PORT for telnet with RFC 2217 line control.
#pragma once

#include <optional>
#include <string>

namespace rfreg {

enum class NetworkProtocol { RawTcp, Rfc2217 };

struct NetworkPort {
  NetworkProtocol protocol;
  std::string host;  // a name or an address; IPv6 without its brackets
  int port;          // 1..65535
};

// True when `name` asks for a network port (its scheme is tcp:// or rfc2217://,
// any case), whether or not the rest is well formed.
bool IsNetworkPortName(const std::string& name);

// The parts of a well-formed name; nullopt for anything else. An IPv6 address
// is written in brackets: tcp://[::1]:2000.
std::optional<NetworkPort> ParseNetworkPort(const std::string& name);

}  // namespace rfreg
