#include "link/qt_serial_link.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace rfreg {
namespace {

using std::chrono::ceil;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A frame is at most a few dozen bytes (a few ms at 57600 baud); this bounds a
// write to a port that takes nothing.
constexpr int kWriteTimeoutMs = 500;

// Whole milliseconds until just past `deadline`, at least 1.
int MsPast(SteadyTime deadline) {
  const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 1, 24 * 3600 * 1000));
}

}  // namespace

QtSerialLink::QtSerialLink() = default;
QtSerialLink::~QtSerialLink() {
  Close();
}

bool QtSerialLink::Open(const std::string& name) {
  Close();
  name_ = name;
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

size_t QtSerialLink::Waiting() const {
  return IsOpen() ? static_cast<size_t>(port_->bytesAvailable()) : 0;
}

void QtSerialLink::CheckHangUp() {
  if (!IsOpen()) return;
  if (port_->error() == QSerialPort::ResourceError) hungUp_ = true;
  // Clearing signals errorOccurred(NoError), which a waiting loop listens to.
  if (port_->error() != QSerialPort::NoError) port_->clearError();
#ifdef Q_OS_UNIX
  // A closed pty or a vanished adapter shows as POLLHUP without any read error.
  pollfd fd{port_->handle(), POLLIN, 0};
  if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
#endif
}

void QtSerialLink::ReadDriver() {
  // Also after a hang-up: a reply may still sit in the driver.
  if (!IsOpen()) return;
  port_->waitForReadyRead(0);
  CheckHangUp();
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

size_t QtSerialLink::WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>&) {
  ReadDriver();
  const auto done = [&] {
    return !IsOpen() || hungUp_ || Waiting() >= n || steady_clock::now() > deadline;
  };
  if (done()) return Waiting();
  if (QCoreApplication::instance() == nullptr) return WaitBlocking(n, deadline);

  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  const auto wake = [&] {
    CheckHangUp();
    if (done()) loop.quit();
  };
  QObject::connect(port_.get(), &QSerialPort::readyRead, &loop, wake);
  QObject::connect(port_.get(), &QSerialPort::errorOccurred, &loop,
                   [&](QSerialPort::SerialPortError error) {
                     if (error != QSerialPort::NoError) wake();
                   });
  // The timer counts whole milliseconds: it may fire a hair before the deadline.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    wake();
    if (loop.isRunning() && !done()) timer.start(MsPast(deadline));
  });
  timer.start(MsPast(deadline));
  loop.exec();
  return Waiting();
}

size_t QtSerialLink::WaitBlocking(size_t n, SteadyTime deadline) {
  while (IsOpen() && !hungUp_ && Waiting() < n && steady_clock::now() <= deadline) {
    port_->waitForReadyRead(MsPast(deadline));
    CheckHangUp();
  }
  return Waiting();
}

Bytes QtSerialLink::ReadAll() {
  if (!IsOpen()) return {};
  ReadDriver();
  const QByteArray data = port_->readAll();
  return Bytes(data.begin(), data.end());
}

std::unique_ptr<SerialLink> OpenQtSerialLink(const std::string& name) {
  auto link = std::make_unique<QtSerialLink>();
  if (!link->Open(name)) return nullptr;
  return link;
}

}  // namespace rfreg
