// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sysfs_port.h"

#include <charconv>
#include <fstream>
#include <system_error>

namespace rfreg {
namespace {

namespace fs = std::filesystem;

// The first line of a small sysfs attribute, without its line break.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}

fs::path Resolved(const fs::path& link) {
  std::error_code ec;
  fs::path target = fs::canonical(link, ec);
  return ec ? fs::path{} : target;
}

// The module behind a device's driver (ch341 for the driver ch341-uart); the
// driver's own name when the module is built in. Newer kernels put a port of the
// machine below generic devices of the bus serial-base (drivers port and ctrl),
// whose parent has the driver that serves it.
std::string DriverName(fs::path device) {
  constexpr int kLevels = 3;
  for (int i = 0; i < kLevels && !device.empty(); ++i, device = device.parent_path()) {
    const fs::path driver = Resolved(device / "driver");
    if (driver.empty() || driver.parent_path().parent_path().filename() == "serial-base") continue;
    const fs::path module = Resolved(driver / "module");
    return module.empty() ? driver.filename().string() : module.filename().string();
  }
  return {};
}

// The USB device above a tty's device: the usb-serial port sits on an interface,
// which sits on the device that holds the IDs.
std::optional<fs::path> UsbDeviceAbove(fs::path dir, const fs::path& sysRoot) {
  constexpr int kLevels = 4;
  for (int i = 0; i < kLevels && !dir.empty() && dir != sysRoot && dir != dir.root_path(); ++i) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "idVendor", ec)) return dir;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

PortIdentity IdentifyPort(const std::string& device, const fs::path& sysRoot) {
  PortIdentity id;
  // A name that is no file keeps its own name, so that its sysfs entry is still looked up.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(device, ec);
  if (ec || real.filename().empty()) return id;
  if (real.parent_path() == "/dev/pts") {
    id.kind = "pty";
    return id;
  }
  id.tty = real.filename().string();
  const fs::path classDir = sysRoot / "class" / "tty" / id.tty;
  const fs::path dev = Resolved(classDir / "device");
  if (dev.empty()) {
    id.tty.clear();
    return id;
  }
  id.kind = "serial";
  id.driver = DriverName(dev);
  if (const auto usb = UsbDeviceAbove(dev, Resolved(sysRoot))) {
    id.kind = "usb-serial";
    id.vendor = ReadAttribute(*usb / "idVendor");
    id.product = ReadAttribute(*usb / "idProduct");
    id.description = ReadAttribute(*usb / "product");
  }
  return id;
}

fs::path LatencyTimerFile(const std::string& tty, const fs::path& sysRoot) {
  return sysRoot / "bus" / "usb-serial" / "devices" / tty / "latency_timer";
}

std::optional<int> ReadLatencyTimer(const std::string& tty, const fs::path& sysRoot) {
  if (tty.empty()) return std::nullopt;
  // A device or a pipe planted in its place could block the read or feed it anything.
  const fs::path file = LatencyTimerFile(tty, sysRoot);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const std::string text = ReadAttribute(file);
  int ms = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || err != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return ms;
}

bool WriteLatencyTimer(const std::string& tty, int ms, const fs::path& sysRoot) {
  if (tty.empty()) return false;
  const fs::path file = LatencyTimerFile(tty, sysRoot);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ofstream out(file);
  if (!out) return false;
  char text[16];
  char* end = std::to_chars(text, text + sizeof text - 1, ms).ptr;
  *end++ = '\n';
  out.write(text, end - text);
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace rfreg
