// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/event_loop_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace rfreg {
namespace {

using std::chrono::ceil;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

void WaitInEventLoop(int fd, SteadyTime deadline) {
  const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
  if (left < 0) return;
  QEventLoop loop;
  QSocketNotifier readable(fd, QSocketNotifier::Read);
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  // Whole milliseconds, at least 1: the caller waits again if this ends a hair early.
  QTimer::singleShot(static_cast<int>(std::clamp<decltype(left)>(left, 1, 24 * 3600 * 1000)),
                     Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

EventLoopWait ApplicationEventLoopWait() {
  if (QCoreApplication::instance() == nullptr) return {};
  return WaitInEventLoop;
}

}  // namespace rfreg
