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
  void FlushInput() override;
  [[nodiscard]] bool Write(const Bytes& bytes) override;
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override;
  Bytes ReadAll() override;
  bool HungUp() const override;

  // The longest single block on the port between two pump calls.
  static constexpr int kSliceMs = 4;

 private:
  // Reads what the driver holds into QSerialPort's buffer and notes a hang-up.
  void Poll(int timeoutMs);

  std::unique_ptr<QSerialPort> port_;
  std::string name_;
  std::optional<std::string> deniedGroup_;
  bool hungUp_ = false;
};

// Opens `name` with QtSerialLink; nullptr when it cannot be opened, a closed link when
// this user may not open it (DeniedGroup says so). Fits LinkOpener.
std::unique_ptr<SerialLink> OpenQtSerialLink(const std::string& name);

}  // namespace rfreg
