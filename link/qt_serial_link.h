// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink on Qt SerialPort: real ports, USB adapters and pseudo-terminals.
#pragma once

#include <memory>

#include "link/serial_link.h"

class QSerialPort;

namespace rfreg {

class QtSerialLink : public SerialLink {
 public:
  QtSerialLink();
  ~QtSerialLink() override;
  QtSerialLink(const QtSerialLink&) = delete;
  QtSerialLink& operator=(const QtSerialLink&) = delete;

  // `name` is a system path (/dev/ttyUSB0, /dev/pts/5 or a link to one) or a
  // Windows port name (COM4).
  [[nodiscard]] bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  std::string Name() const override { return name_; }
  std::optional<std::string> DeniedGroup() const override { return deniedGroup_; }
  std::optional<LatencySetting> Latency() const override { return latency_; }
  void FlushInput() override;
  [[nodiscard]] bool Write(const Bytes& bytes) override;
  // Waits in a nested event loop of the application, woken by arriving bytes, a
  // hang-up or a timer at the deadline; the loop serves the window meanwhile, so
  // `pump` is not called. Without an application object it blocks on the port.
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override;
  Bytes ReadAll() override;
  bool HungUp() const override;

  // What the port keeps while nobody reads: far more than the longest reply (34
  // bytes), yet a board that keeps talking cannot make an idle program grow; the
  // driver holds back or drops the rest.
  static constexpr long long kReadBufferBytes = 4096;

 private:
  // Moves what the driver holds into QSerialPort's buffer, without waiting, and
  // notes a hang-up.
  void ReadDriver();
  // Notes a hang-up: a resource error of the port, or POLLHUP on its descriptor.
  void CheckHangUp();
  // The poll events of the port's descriptor now (0 for none).
  int PollPort() const;
  // Closes the port, keeping what it had received: a hung-up descriptor stays
  // readable and would keep the event loop busy.
  void OnHangUp();
  size_t Waiting() const;
  size_t WaitBlocking(size_t n, SteadyTime deadline);

  std::unique_ptr<QSerialPort> port_;
  std::string name_;
  std::optional<std::string> deniedGroup_;
  std::optional<LatencySetting> latency_;
  bool open_ = false;
  bool hungUp_ = false;
  Bytes leftOver_;  // received before a hang-up closed the port
};

// Opens `name` with QtSerialLink; nullptr when it cannot be opened, a closed link when
// this user may not open it (DeniedGroup says so). Fits LinkOpener.
std::unique_ptr<SerialLink> OpenQtSerialLink(const std::string& name);

}  // namespace rfreg
