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

#include "link/low_latency.h"
#include "link/qt_serial_link.h"
#include "link/sysfs_port.h"
#include "tests/files/files_fixture.h"

namespace rfreg {
namespace {

namespace fs = std::filesystem;

struct Adapter {
  std::string tty;
  std::string driverDir;  // where the driver sits under bus/
  std::string module;     // "" for a driver built into the kernel
  bool onInterface;       // usb-serial port below the interface (else the interface itself)
  std::string vendor;
  std::string product;
  std::string description;
};

class FakeSysfs : public ScratchFolder {
 protected:
  fs::path Root() const { return dir / "sys"; }

  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void Link(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    fs::create_directories(target);
    fs::create_directory_symlink(target, link);
  }

  // The entries the kernel makes for one port: its class entry, the device (a
  // usb-serial port or the USB interface), the driver and module, and the USB device
  // with its IDs; an FTDI port also has its latency timer.
  void AddUsbPort(const Adapter& a, const std::string& busPort) {
    const fs::path usbDevice = Root() / "devices/pci0000:00/0000:00:14.0/usb1" / busPort;
    const fs::path interface = usbDevice / (busPort + ":1.0");
    const fs::path device = a.onInterface ? interface / a.tty : interface;
    Write(usbDevice / "idVendor", a.vendor + "\n");
    Write(usbDevice / "idProduct", a.product + "\n");
    Write(usbDevice / "product", a.description + "\n");
    Link(Root() / "class/tty" / a.tty, device / "tty" / a.tty);
    Link(device / "tty" / a.tty / "device", device);
    AddDriver(device, a.driverDir, a.module);
    if (a.onInterface) Link(Root() / "bus/usb-serial/devices" / a.tty, device);
  }
  void AddDriver(const fs::path& device, const std::string& driverDir, const std::string& module) {
    const fs::path driver = Root() / "bus" / driverDir;
    Link(device / "driver", driver);
    if (!module.empty()) Link(driver / "module", Root() / "module" / module);
  }
};

const Adapter kAdapters[] = {
    {"ttyUSB0", "usb-serial/drivers/ftdi_sio", "ftdi_sio", true, "0403", "6001", "FT232R USB UART"},
    {"ttyUSB1", "usb-serial/drivers/ch341-uart", "ch341", true, "1a86", "7523", "USB Serial"},
    {"ttyUSB2", "usb-serial/drivers/cp210x", "cp210x", true, "10c4", "ea60", "CP2102 USB to UART"},
    {"ttyUSB3", "usb-serial/drivers/pl2303", "pl2303", true, "067b", "2303", "USB-Serial Controller"},
    {"ttyACM0", "usb/drivers/cdc_acm", "cdc_acm", false, "2e8a", "000a", "Pico"},
};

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
