// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/network_port.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace rfreg {
namespace {

struct Scheme {
  std::string_view prefix;
  NetworkProtocol protocol;
};

// Prefixes must be lower case, because StartsWithNoCase lowers only the name's characters.
constexpr std::array<Scheme, 2> kSchemes{{
    {"tcp://", NetworkProtocol::RawTcp},
    {"rfc2217://", NetworkProtocol::Rfc2217},
}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

const Scheme* FindScheme(std::string_view name) {
  for (const Scheme& scheme : kSchemes) {
    if (StartsWithNoCase(name, scheme.prefix)) return &scheme;
  }
  return nullptr;
}

// Five digits at most. For example, "2000" gives 2000; "65536" is out of range; "20a" fails
// because from_chars stops before the end.
std::optional<int> PortNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

bool IsNetworkPortName(const std::string& name) {
  return FindScheme(name) != nullptr;
}

std::optional<NetworkPort> ParseNetworkPort(const std::string& name) {
  const Scheme* scheme = FindScheme(name);
  if (scheme == nullptr) return std::nullopt;
  std::string_view rest = std::string_view(name).substr(scheme->prefix.size());
  std::string_view host;
  std::string_view port;
  // Bracketed IPv6: "[::1]:2000" gives close 4, host "::1" and port "2000". A ']' that is not
  // followed by ':' is refused.
  if (rest.starts_with('[')) {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":") return std::nullopt;
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    // The last colon splits host from port: "box:2000" gives "box" and "2000", and "a:b:1" leaves
    // host "a:b", which is refused.
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // A bare IPv6 address would be ambiguous with its port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  // Commas, blanks and brackets would break the connection string handed to the
  // library or the name written back.
  if (host.empty() || host.find_first_of(", \t()[]") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<int> number = PortNumber(port);
  if (!number) return std::nullopt;
  return NetworkPort{scheme->protocol, std::string(host), *number};
}

}  // namespace rfreg
