// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/qt_serial_link.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace rfreg {
namespace {

using std::chrono::ceil;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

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

#ifdef Q_OS_UNIX
constexpr int kReadableEvent = POLLIN;
constexpr int kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
#else
constexpr int kReadableEvent = 1;
constexpr int kHangUpEvents = 0;
#endif

// Whole milliseconds until just past `deadline`, at least 1.
int MsPast(SteadyTime deadline) {
  const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 1, 24 * 3600 * 1000));
}

#ifdef Q_OS_UNIX
// Hands `bytes` to the driver of descriptor `fd` (opened non-blocking), waiting for
// room when it has none, until the deadline. False on an error or a hang-up.
bool WriteToDriver(int fd, const Bytes& bytes, SteadyTime deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd room{fd, POLLOUT, 0};
    if (steady_clock::now() > deadline || ::poll(&room, 1, MsPast(deadline)) <= 0 ||
        (room.revents & kHangUpEvents) != 0) {
      return false;
    }
  }
  return true;
}
#endif

}  // namespace

QtSerialLink::QtSerialLink() = default;
QtSerialLink::~QtSerialLink() {
  Close();
}

bool QtSerialLink::Open(const std::string& name) {
  Close();
  name_ = name;
  deniedGroup_.reset();
  latency_.reset();
  hungUp_ = false;
  port_ = std::make_unique<QSerialPort>();
  port_->setPortName(QString::fromStdString(name));
  port_->setBaudRate(QSerialPort::Baud57600);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  port_->setReadBufferSize(kReadBufferBytes);
  if (!port_->open(QIODevice::ReadWrite)) {
    if (port_->error() == QSerialPort::PermissionError)
      deniedGroup_ = GroupDenyingAccess(QString::fromStdString(name));
    port_.reset();
    return false;
  }
  open_ = true;
#ifdef Q_OS_UNIX
  // Qt opens a bare name (ttyUSB0) in /dev.
  latency_ = RequestLowLatency(static_cast<int>(port_->handle()),
                               name.starts_with('/') ? name : "/dev/" + name);
#endif
  // A hang-up while no command waits is noticed too.
  QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                   [this](QSerialPort::SerialPortError error) {
                     if (error != QSerialPort::NoError) CheckHangUp();
                   });
  return true;
}

void QtSerialLink::Close() {
  if (port_ && port_->isOpen()) port_->close();
  port_.reset();
  open_ = false;
  hungUp_ = false;
  leftOver_.clear();
}

bool QtSerialLink::IsOpen() const {
  return open_;
}

bool QtSerialLink::HungUp() const {
  return hungUp_;
}

size_t QtSerialLink::Waiting() const {
  if (!open_) return 0;
  return port_->isOpen() ? static_cast<size_t>(port_->bytesAvailable()) : leftOver_.size();
}

void QtSerialLink::CheckHangUp() {
  if (!open_ || hungUp_ || !port_->isOpen()) return;
  bool gone = port_->error() == QSerialPort::ResourceError;
  // Clearing signals errorOccurred(NoError), which a waiting loop listens to.
  if (port_->error() != QSerialPort::NoError) port_->clearError();
  gone = gone || (PollPort() & kHangUpEvents) != 0;
  if (gone) OnHangUp();
}

int QtSerialLink::PollPort() const {
#ifdef Q_OS_UNIX
  pollfd fd{port_->handle(), POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 ? fd.revents : 0;
#else
  return kReadableEvent;
#endif
}

void QtSerialLink::OnHangUp() {
  // Set first: the reads below may signal errors, which come back here.
  hungUp_ = true;
  // A reply may still sit in the driver.
  port_->waitForReadyRead(0);
  const QByteArray rest = port_->readAll();
  leftOver_.insert(leftOver_.end(), rest.begin(), rest.end());
  port_->close();
}

void QtSerialLink::ReadDriver() {
  if (!open_ || hungUp_ || !port_->isOpen()) return;
  // A closed pty or a vanished adapter shows as POLLHUP, without any read error.
  const int events = PollPort();
  if ((events & kReadableEvent) != 0) port_->waitForReadyRead(0);
  if ((events & kHangUpEvents) != 0) OnHangUp();
}

void QtSerialLink::FlushInput() {
  leftOver_.clear();
  if (!open_ || !port_->isOpen()) return;
  port_->clear(QSerialPort::Input);
  port_->readAll();
}

bool QtSerialLink::Write(const Bytes& bytes) {
  if (!IsOpen() || hungUp_) return false;
#ifdef Q_OS_UNIX
  // Straight to the driver: QSerialPort would queue the frame and need further
  // system calls and a wait of its own to pass it on, on every exchange.
  if (port_->bytesToWrite() == 0) {
    if (WriteToDriver(static_cast<int>(port_->handle()), bytes,
                      steady_clock::now() + milliseconds(kWriteTimeoutMs))) {
      return true;
    }
    CheckHangUp();
    return false;
  }
#endif
  const auto size = static_cast<qint64>(bytes.size());
  if (port_->write(reinterpret_cast<const char*>(bytes.data()), size) != size) return false;
  while (port_->bytesToWrite() > 0) {
    if (!port_->waitForBytesWritten(kWriteTimeoutMs)) {
      CheckHangUp();
      return false;
    }
  }
  return true;
}

size_t QtSerialLink::WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>&) {
  const auto done = [&] {
    return !open_ || hungUp_ || Waiting() >= n || steady_clock::now() > deadline;
  };
  if (done()) return Waiting();
  if (QCoreApplication::instance() == nullptr) return WaitBlocking(n, deadline);

  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  const auto wake = [&] {
    if (done()) loop.quit();
  };
  // A hang-up shows as an error of the port, noted by the handler Open connected.
  QObject::connect(port_.get(), &QSerialPort::readyRead, &loop, wake);
  QObject::connect(port_.get(), &QSerialPort::errorOccurred, &loop, wake);
  // The timer counts whole milliseconds: it may fire a hair before the deadline.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    CheckHangUp();
    wake();
    if (!done()) timer.start(MsPast(deadline));
  });
  timer.start(MsPast(deadline));
  loop.exec();
  return Waiting();
}

size_t QtSerialLink::WaitBlocking(size_t n, SteadyTime deadline) {
  while (open_ && !hungUp_ && Waiting() < n && steady_clock::now() <= deadline) {
    port_->waitForReadyRead(MsPast(deadline));
    ReadDriver();
  }
  return Waiting();
}

Bytes QtSerialLink::ReadAll() {
  if (!open_) return {};
  ReadDriver();
  Bytes out;
  out.swap(leftOver_);
  if (port_->isOpen()) {
    const QByteArray data = port_->readAll();
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

std::unique_ptr<SerialLink> OpenQtSerialLink(const std::string& name) {
  auto link = std::make_unique<QtSerialLink>();
  if (!link->Open(name) && !link->DeniedGroup()) return nullptr;
  return link;
}

}  // namespace rfreg
