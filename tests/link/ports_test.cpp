// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ports.h"

#include <gtest/gtest.h>

namespace rfreg {
namespace {

std::vector<std::string> Names(const std::vector<PortInfo>& ports) {
  return PortNames(ports);
}

TEST(OrderPorts, SystemPortsInNaturalOrderThenNamedOnes) {
  const std::vector<PortInfo> system = {{"/dev/ttyS10", ""},
                                        {"/dev/ttyUSB0", "FT232R USB UART"},
                                        {"/dev/ttyS2", ""},
                                        {"/dev/ttyACM0", "Board"}};
  PortRequest request;
  request.named = {"/tmp/rfreg-sim", "/dev/ttyUSB0", "/dev/pts/5"};
  const std::vector<PortInfo> ports = OrderPorts(system, request);
  // Expected order: system ports sorted with their numbers compared as numbers, so ttyS2 comes
  // before ttyS10, then named ports in request order. /dev/ttyUSB0 was both found and named, yet
  // it appears only once, in its system position.
  EXPECT_EQ(Names(ports),
            (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0",
                                      "/tmp/rfreg-sim", "/dev/pts/5"}));
  // Index 3 is /dev/ttyUSB0, and its system description survives the duplicate name.
  EXPECT_EQ(ports[3].description, "FT232R USB UART");
}

TEST(OrderPorts, WindowsNamesByNumber) {
  const std::vector<PortInfo> system = {{"COM10", ""}, {"COM2", ""}, {"COM1", ""}};
  // A plain string sort would put COM10 before COM2.
  EXPECT_EQ(Names(OrderPorts(system, {})), (std::vector<std::string>{"COM1", "COM2", "COM10"}));
}

TEST(OrderPorts, OnlyNamedKeepsTheSystemOut) {
  const std::vector<PortInfo> system = {{"/dev/ttyUSB0", ""}};
  PortRequest request;
  request.named = {"/dev/pts/7", "/dev/pts/3", "/dev/pts/7"};
  request.onlyNamed = true;
  // The repeated /dev/pts/7 is kept once, at its first position. The system's /dev/ttyUSB0 is left
  // out.
  EXPECT_EQ(Names(OrderPorts(system, request)),
            (std::vector<std::string>{"/dev/pts/7", "/dev/pts/3"}));
  // ListPorts gives this request the same two names.
  EXPECT_EQ(Names(ListPorts(request)), (std::vector<std::string>{"/dev/pts/7", "/dev/pts/3"}));
}

}  // namespace
}  // namespace rfreg
