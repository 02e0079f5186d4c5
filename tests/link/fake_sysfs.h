// SPDX-License-Identifier: GPL-3.0-or-later
// A small fake sysfs tree in a scratch folder, laid out as Linux lays out the
// entries of serial ports, and a table of USB adapters of each driver kind.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/files/files_fixture.h"

namespace rfreg {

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

inline const Adapter kAdapters[] = {
    {"ttyUSB0", "usb-serial/drivers/ftdi_sio", "ftdi_sio", true, "0403", "6001", "FT232R USB UART"},
    {"ttyUSB1", "usb-serial/drivers/ch341-uart", "ch341", true, "1a86", "7523", "USB Serial"},
    {"ttyUSB2", "usb-serial/drivers/cp210x", "cp210x", true, "10c4", "ea60", "CP2102 USB to UART"},
    {"ttyUSB3", "usb-serial/drivers/pl2303", "pl2303", true, "067b", "2303", "USB-Serial Controller"},
    {"ttyACM0", "usb/drivers/cdc_acm", "cdc_acm", false, "2e8a", "000a", "Pico"},
};

}  // namespace rfreg
