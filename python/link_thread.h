// SPDX-License-Identifier: GPL-3.0-or-later
// The thread a Board's link lives on. A Qt serial port belongs to the thread that
// opened it and wants one that Qt started; the scripts that use a Board run on
// Python's threads, any of them. So every command of a Board runs here, one at a time,
// while the calling thread waits. Kept apart from Python's headers: Qt's keyword
// macros must not meet them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace rfreg::python {

class LinkThread {
 public:
  // Starts the thread. SIGINT and SIGTERM stay with Python's threads: the thread that
  // waits for a command is the one that must see Ctrl+C.
  LinkThread();
  // Runs what was posted, then ends the thread.
  ~LinkThread();
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;

  // Runs `job` on the thread, after the jobs posted before it; returns at once.
  void Post(std::function<void()> job);

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::unique_ptr<QThread> thread_;
};

}  // namespace rfreg::python
