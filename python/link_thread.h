// SPDX-License-Identifier: GPL-3.0-or-later
// The thread a Board's link lives on. A Qt serial port belongs to the thread that
// opened it and wants one that Qt started; the scripts that use a Board run on
// Python's threads, any of them. So every command of a Board runs here, one at a time,
// while the calling thread waits for that command's own completion. Kept apart from
// Python's headers: Qt's keyword macros must not meet them.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#ifndef _WIN32
#include <semaphore.h>
#endif

class QThread;

namespace rfreg::python {

class LinkThread {
 public:
  class Call;

  // Starts the thread. SIGINT and SIGTERM stay with Python's threads: the thread that
  // waits for a command is the one that must see Ctrl+C.
  LinkThread();
  // Runs what was posted, then ends the thread.
  ~LinkThread();
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;

  // Runs `job` on the thread, after the jobs posted before it; returns at once with
  // the job's own completion. An exception that leaves the job ends it, not the
  // thread: the completion carries it back.
  std::shared_ptr<Call> Post(std::function<void()> job);

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::pair<std::function<void()>, std::shared_ptr<Call>>> jobs_;
  bool ending_ = false;
  std::unique_ptr<QThread> thread_;
};

// The end of one posted job.
class LinkThread::Call {
 public:
  Call();
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Sleeps until the job has run. False when a signal's handler ran first: the job
  // goes on, and Wait is called again once the signal is dealt with.
  bool Wait();
  // Once Wait said true: throws what the job threw; returns when it returned.
  void Rethrow() const;

 private:
  friend class LinkThread;
  void Finish(std::exception_ptr error);

  sem_t done_;
  std::exception_ptr error_;
};

}  // namespace rfreg::python
