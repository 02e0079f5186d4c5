// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/network_port.h"

#include <gtest/gtest.h>

namespace rfreg {
namespace {

// Each case must both count as a network name and parse. The host comes back without its IPv6
// brackets, the scheme matches in any letter case ("RFC2217", "Tcp"), and a port with a leading
// zero such as "02001" still reads as 2001.
TEST(NetworkPort, WellFormedNames) {
  struct Case {
    std::string name;
    NetworkProtocol protocol;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {"tcp://127.0.0.1:2000", NetworkProtocol::RawTcp, "127.0.0.1", 2000},
      {"rfc2217://lab-rack-3.example.org:4001", NetworkProtocol::Rfc2217, "lab-rack-3.example.org",
       4001},
      {"tcp://[::1]:1", NetworkProtocol::RawTcp, "::1", 1},
      {"RFC2217://[fe80::1%eth0]:65535", NetworkProtocol::Rfc2217, "fe80::1%eth0", 65535},
      {"Tcp://board:02001", NetworkProtocol::RawTcp, "board", 2001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsNetworkPortName(c.name));
    // ASSERT_TRUE here ends the whole test at the first name that does not parse, so the
    // dereferences below never run on an empty optional; the scoped trace names that case.
    const std::optional<NetworkPort> port = ParseNetworkPort(c.name);
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->protocol, c.protocol);
    EXPECT_EQ(port->host, c.host);
    EXPECT_EQ(port->port, c.port);
  }
}

// Every name here starts with a network scheme, so IsNetworkPortName still says yes while
// ParseNetworkPort refuses it. The prefix alone picks the network path; the rest must then hold a
// nonempty host, a port of digits only in 1 to 65535 with nothing after it, IPv6 only inside one
// pair of brackets, and no comma, space, parenthesis or stray bracket.
TEST(NetworkPort, MalformedNetworkNamesAreRefused) {
  for (const std::string name : {
           "tcp://",
           "tcp://host",             // no port
           "tcp://:2000",            // no host
           "tcp://host:",            // empty port
           "tcp://host:0",           // out of range
           "tcp://host:65536",       //
           "tcp://host:-1",          //
           "tcp://host:20a0",        // not a number
           "tcp://host:2000/",       //
           "tcp://::1:2000",         // IPv6 without brackets
           "tcp://[::1:2000",        // unclosed bracket
           "tcp://[::1]2000",        // no colon after the bracket
           "tcp://[]:2000",          //
           "tcp://a,b:2000",         // would split the connection string
           "rfc2217://a b:2000",     //
           "rfc2217://telnet(x):1",  //
           "tcp://[[]:6",            // a bracket in the host
           "tcp://a]:6",             //
       }) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsNetworkPortName(name));
    EXPECT_FALSE(ParseNetworkPort(name).has_value());
  }
}

TEST(NetworkPort, LocalNamesAreNotNetworkNames) {
  for (const std::string name :
       {"/dev/ttyUSB0", "COM4", "/tmp/tcp://x:1", "telnet://host:23", "tcp:/host:1", "sim", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsNetworkPortName(name));
    EXPECT_FALSE(ParseNetworkPort(name).has_value());
  }
}

}  // namespace
}  // namespace rfreg
