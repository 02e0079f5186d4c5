// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/link_thread.h"

#include <QThread>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace rfreg::python {

LinkThread::LinkThread() {
  thread_.reset(QThread::create([this] { Serve(); }));
  thread_->start();
}

LinkThread::~LinkThread() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  posted_.notify_one();
  thread_->wait();
}

void LinkThread::Post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  posted_.notify_one();
}

void LinkThread::Serve() {
#ifndef _WIN32
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
#endif
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace rfreg::python
