// SPDX-License-Identifier: GPL-3.0-or-later
// What sysfs tells about each kind of serial device, read from small fake sysfs
// trees laid out as Linux lays them out, and the low-latency request over them and
// on a pty, where it must change nothing and fail nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fake_sysfs.h"
#include "link/low_latency.h"
#include "link/qt_serial_link.h"
#include "link/sysfs_port.h"

namespace rfreg {
namespace {

TEST_F(FakeSysfs, NamesTheDriverAndTheAdapterOfEachKindOfUsbPort) {
  int busPort = 1;
  for (const Adapter& a : kAdapters) AddUsbPort(a, "1-" + std::to_string(busPort++));
  for (const Adapter& a : kAdapters) {
    SCOPED_TRACE(a.tty);
    const PortIdentity id = IdentifyPort("/dev/" + a.tty, Root());
    EXPECT_EQ(id.kind, "usb-serial");
    EXPECT_EQ(id.tty, a.tty);
    EXPECT_EQ(id.driver, a.module);
    EXPECT_EQ(id.vendor, a.vendor);
    EXPECT_EQ(id.product, a.product);
    EXPECT_EQ(id.description, a.description);
  }
}

TEST_F(FakeSysfs, TellsAPortOfTheMachineAPtyAndANameWithoutDevice) {
  // As newer kernels lay it out: the port below generic serial-base devices.
  const fs::path uart = Root() / "devices/pnp0/00:00";
  const fs::path port = uart / "00:00:0/00:00:0.0";
  Link(Root() / "class/tty/ttyS0", port / "tty/ttyS0");
  Link(port / "tty/ttyS0/device", port);
  AddDriver(port, "serial-base/drivers/port", "");
  AddDriver(uart / "00:00:0", "serial-base/drivers/ctrl", "");
  AddDriver(uart, "pnp/drivers/serial", "");

  const PortIdentity machine = IdentifyPort("/dev/ttyS0", Root());
  EXPECT_EQ(machine.kind, "serial");
  EXPECT_EQ(machine.driver, "serial");
  EXPECT_EQ(machine.vendor, "");

  const PortIdentity none = IdentifyPort("/dev/ttyUSB7", Root());
  EXPECT_EQ(none.kind, "unknown");
  EXPECT_EQ(none.tty, "");
  EXPECT_EQ(none.driver, "");

  EXPECT_EQ(IdentifyPort("/dev/pts/3", Root()).kind, "pty");
}

TEST_F(FakeSysfs, SetsTheFtdiLatencyTimerToOneMillisecond) {
  AddUsbPort(kAdapters[0], "1-1");
  const fs::path timer = Root() / "bus/usb-serial/devices/ttyUSB0/latency_timer";
  Write(timer, "16\n");
  ASSERT_EQ(ReadLatencyTimer("ttyUSB0", Root()), 16);

  const LatencySetting setting = RequestLowLatency(-1, "/dev/ttyUSB0", Root());
  EXPECT_EQ(setting.timerWasMs, 16);
  EXPECT_EQ(setting.timerMs, 1);
  EXPECT_TRUE(setting.timerChangeable);
  EXPECT_EQ(setting.lowLatency, std::nullopt);  // no descriptor to ask
  std::ifstream in(timer);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "1\n");
}

TEST_F(FakeSysfs, ATimerThisUserMayNotWriteIsOnlyReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  AddUsbPort(kAdapters[0], "1-1");
  const fs::path timer = Root() / "bus/usb-serial/devices/ttyUSB0/latency_timer";
  Write(timer, "16\n");
  fs::permissions(timer, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const LatencySetting setting = RequestLowLatency(-1, "/dev/ttyUSB0", Root());
  EXPECT_EQ(setting.timerMs, 16);
  EXPECT_FALSE(setting.timerChangeable);
}

// A fifo (or a device) in the timer's place would block the read or feed it anything.
TEST_F(FakeSysfs, ATimerThatIsNoRegularFileIsNotRead) {
  AddUsbPort(kAdapters[0], "1-1");
  const fs::path timer = Root() / "bus/usb-serial/devices/ttyUSB0/latency_timer";
  fs::remove(timer);
  ASSERT_EQ(::mkfifo(timer.c_str(), 0600), 0);
  EXPECT_EQ(ReadLatencyTimer("ttyUSB0", Root()), std::nullopt);
  const LatencySetting setting = RequestLowLatency(-1, "/dev/ttyUSB0", Root());
  EXPECT_EQ(setting.timerWasMs, std::nullopt);
  EXPECT_EQ(setting.timerMs, std::nullopt);
}

TEST_F(FakeSysfs, AdaptersWithoutATimerHaveNone) {
  AddUsbPort(kAdapters[1], "1-1");
  const LatencySetting setting = RequestLowLatency(-1, "/dev/ttyUSB1", Root());
  EXPECT_EQ(setting.timerMs, std::nullopt);
  EXPECT_FALSE(setting.timerChangeable);
}

// A pty knows no serial settings: the request changes nothing, and the port opens.
TEST(LowLatencyOnPty, IsHarmless) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string name = ::ptsname(master);

  const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const LatencySetting direct = RequestLowLatency(slave, name);
  EXPECT_EQ(direct.lowLatency, std::nullopt);
  EXPECT_EQ(direct.timerMs, std::nullopt);
  ::close(slave);

  QtSerialLink link;
  ASSERT_TRUE(link.Open(name));
  ASSERT_TRUE(link.Latency().has_value());
  EXPECT_EQ(link.Latency()->lowLatency, std::nullopt);
  EXPECT_EQ(link.Latency()->timerMs, std::nullopt);
  ASSERT_TRUE(link.Write({'$', 'T', '\r'}));
  char got[3] = {};
  ASSERT_EQ(::read(master, got, sizeof got), 3);
  EXPECT_EQ(std::string(got, 3), "$T\r");
  link.Close();
  ::close(master);
}

}  // namespace
}  // namespace rfreg
