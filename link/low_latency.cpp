// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/low_latency.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace rfreg {
namespace {

#ifdef __linux__
// The flag after asking for it; nothing when the driver knows no serial settings.
std::optional<bool> SetLowLatencyFlag(int fd, bool* changeable) {
  serial_struct serial{};
  if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0) return std::nullopt;
  if ((serial.flags & ASYNC_LOW_LATENCY) != 0) {
    *changeable = true;
    return true;
  }
  serial.flags |= ASYNC_LOW_LATENCY;
  *changeable = ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
  if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return std::nullopt;
  return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}
#endif

}  // namespace

LatencySetting RequestLowLatency([[maybe_unused]] int fd, [[maybe_unused]] const std::string& device,
                                 [[maybe_unused]] const std::filesystem::path& sysRoot) {
  LatencySetting setting;
#ifdef __linux__
  // Read before the flag is set: ftdi_sio may set its timer from the flag.
  const PortIdentity id = IdentifyPort(device, sysRoot);
  setting.timerWasMs = ReadLatencyTimer(id.tty, sysRoot);
  setting.lowLatency = SetLowLatencyFlag(fd, &setting.lowLatencyChangeable);
  setting.timerMs = ReadLatencyTimer(id.tty, sysRoot);
  if (setting.timerMs && *setting.timerMs != kLowLatencyTimerMs &&
      WriteLatencyTimer(id.tty, kLowLatencyTimerMs, sysRoot)) {
    setting.timerMs = ReadLatencyTimer(id.tty, sysRoot);
  }
  setting.timerChangeable = setting.timerMs == kLowLatencyTimerMs;
#endif
  return setting;
}

}  // namespace rfreg
