#include "link/qt_serial_link.h"

#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace rfreg {
namespace {

// A frame is at most a few dozen bytes (a few ms at 57600 baud); this bounds a
// write to a port that takes nothing.
constexpr int kWriteTimeoutMs = 500;

// A port in use and a port this user may not open both give PermissionError; only
// the device file's modes tell them apart. Names that are no file (COM4) never match.
// The group to join is the port's own when that group may use it, otherwise the one
// that Debian and Ubuntu give serial ports.
std::optional<std::string> GroupDenyingAccess(const QString& name) {
  const QFileInfo device(name);
  if (!device.exists() || (device.isReadable() && device.isWritable())) return std::nullopt;
  const QFileDevice::Permissions groupUse = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  const QString group = device.group();
  if (group.isEmpty() || group == "root" || (device.permissions() & groupUse) != groupUse)
    return "dialout";
  return group.toStdString();
}

}  // namespace

QtSerialLink::QtSerialLink() = default;
QtSerialLink::~QtSerialLink() {
  Close();
}

bool QtSerialLink::Open(const std::string& name) {
  Close();
  name_ = name;
  deniedGroup_.reset();
  hungUp_ = false;
  port_ = std::make_unique<QSerialPort>();
  port_->setPortName(QString::fromStdString(name));
  port_->setBaudRate(QSerialPort::Baud57600);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  if (!port_->open(QIODevice::ReadWrite)) {
    if (port_->error() == QSerialPort::PermissionError)
      deniedGroup_ = GroupDenyingAccess(QString::fromStdString(name));
    port_.reset();
    return false;
  }
  return true;
}

void QtSerialLink::Close() {
  if (port_ && port_->isOpen()) port_->close();
  port_.reset();
  hungUp_ = false;
}

bool QtSerialLink::IsOpen() const {
  return port_ && port_->isOpen();
}

bool QtSerialLink::HungUp() const {
  return hungUp_;
}

void QtSerialLink::Poll(int timeoutMs) {
  // Also after a hang-up: a reply may still sit in the driver.
  if (!IsOpen()) return;
  port_->waitForReadyRead(timeoutMs);
  if (port_->error() == QSerialPort::ResourceError) hungUp_ = true;
  port_->clearError();
#ifdef Q_OS_UNIX
  // A closed pty or a vanished adapter shows as POLLHUP without any read error.
  pollfd fd{port_->handle(), POLLIN, 0};
  if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
#endif
}

void QtSerialLink::FlushInput() {
  if (!IsOpen()) return;
  port_->clear(QSerialPort::Input);
  port_->readAll();
}

bool QtSerialLink::Write(const Bytes& bytes) {
  if (!IsOpen() || hungUp_) return false;
  const auto size = static_cast<qint64>(bytes.size());
  if (port_->write(reinterpret_cast<const char*>(bytes.data()), size) != size) return false;
  while (port_->bytesToWrite() > 0) {
    if (!port_->waitForBytesWritten(kWriteTimeoutMs)) {
      if (port_->error() == QSerialPort::ResourceError) hungUp_ = true;
      port_->clearError();
      return false;
    }
  }
  return true;
}

size_t QtSerialLink::WaitForBytes(size_t n, SteadyTime deadline,
                                  const std::function<void()>& pump) {
  using namespace std::chrono;
  for (;;) {
    const size_t waiting = IsOpen() ? static_cast<size_t>(port_->bytesAvailable()) : 0;
    if (waiting >= n || !IsOpen() || hungUp_) return waiting;
    const auto now = steady_clock::now();
    if (now > deadline) return waiting;
    const auto left = ceil<milliseconds>(deadline - now).count();
    Poll(static_cast<int>(std::clamp<decltype(left)>(left, 1, kSliceMs)));
    if (pump) pump();
  }
}

Bytes QtSerialLink::ReadAll() {
  if (!IsOpen()) return {};
  Poll(0);
  const QByteArray data = port_->readAll();
  return Bytes(data.begin(), data.end());
}

std::unique_ptr<SerialLink> OpenQtSerialLink(const std::string& name) {
  auto link = std::make_unique<QtSerialLink>();
  if (!link->Open(name) && !link->DeniedGroup()) return nullptr;
  return link;
}

}  // namespace rfreg
