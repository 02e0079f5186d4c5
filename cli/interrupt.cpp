// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/autoscan.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace rfreg::cli {
namespace {

std::atomic<int> gSignal{0};
std::mutex gMutex;
std::condition_variable gArrived;

#ifndef _WIN32
sigset_t Interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

[[noreturn]] void Watch(sigset_t set) {
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (gSignal.load() != 0) {
      // Asked twice: the user does not want to wait for the exchange to end.
      ::signal(sig, SIG_DFL);
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      ::raise(sig);
    }
    {
      const std::lock_guard<std::mutex> lock(gMutex);
      gSignal.store(sig);
    }
    gArrived.notify_all();
    // A scan that waits for network ports asks the stop request again.
    WakeWaitingScans();
  }
}
#endif

}  // namespace

void CatchInterrupts() {
#ifndef _WIN32
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t set = Interrupts();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(Watch, set).detach();
  });
#endif
}

int InterruptSignal() {
  return gSignal.load();
}

bool SleepUnlessInterrupted(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(gMutex);
  return gArrived.wait_until(lock, deadline, [] { return gSignal.load() != 0; });
}

}  // namespace rfreg::cli
