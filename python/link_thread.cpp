// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/link_thread.h"

#include <QThread>
#include <cerrno>
#include <tuple>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace rfreg::python {

LinkThread::Call::Call() {
  // pshared 0 shares the semaphore among this process's threads only. The initial count 0 makes
  // Wait sleep until Finish posts.
  sem_init(&done_, 0, 0);
}

LinkThread::Call::~Call() {
  sem_destroy(&done_);
}

bool LinkThread::Call::Wait() {
  // A signal ends sem_wait with EINTR whatever its handler's flags say, so that the
  // waiting thread can run Python's handler.
  while (sem_wait(&done_) != 0) {
    // On EINTR the post is not consumed, so a later Wait still sees the job's completion. Any
    // other failure of sem_wait retries the wait.
    if (errno == EINTR) return false;
  }
  return true;
}

void LinkThread::Call::Rethrow() const {
  if (error_) std::rethrow_exception(error_);
}

void LinkThread::Call::Finish(std::exception_ptr error) {
  error_ = std::move(error);
  // Posting publishes error_ to the thread that waits.
  sem_post(&done_);
}

LinkThread::LinkThread() {
  // The thread starts in the constructor, so Post can queue jobs at once. Serve captures `this`,
  // which the destructor keeps alive until the thread has ended.
  thread_.reset(QThread::create([this] { Serve(); }));
  thread_->start();
}

LinkThread::~LinkThread() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // ending_ is set under the mutex, so Serve cannot miss it between testing its predicate and
    // going to sleep.
    ending_ = true;
  }
  posted_.notify_one();
  thread_->wait();
}

std::shared_ptr<LinkThread::Call> LinkThread::Post(std::function<void()> job) {
  auto call = std::make_shared<Call>();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.emplace_back(std::move(job), call);
  }
  posted_.notify_one();
  return call;
}

void LinkThread::Serve() {
#ifndef _WIN32
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  // With SIGINT and SIGTERM blocked here, the kernel delivers them to a Python thread instead.
  // There the semaphore wait returns EINTR.
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
#endif
  for (;;) {
    std::function<void()> job;
    std::shared_ptr<Call> call;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      // ending_ alone does not stop the loop. Queued jobs still run, and the thread returns only
      // once the queue is empty.
      if (jobs_.empty()) return;
      std::tie(job, call) = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    // The Call is shared, so it stays alive here even if the waiting thread has already dropped
    // its pointer.
    call->Finish(std::move(error));
  }
}

}  // namespace rfreg::python
