// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/host_lookup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "link/gensio_os.h"
#include "link/open_abort.h"

namespace rfreg {
namespace {

// Shared through a shared_ptr, so the lookup thread can still store its result after LookupHost
// has returned on a deadline or give-up; every field is guarded by mutex.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool givenUp = false;
  HostLookup result;
};

}  // namespace

HostLookup LookupHost(const std::string& host, SteadyTime deadline, OpenAbort* abort) {
  auto pending = std::make_shared<Pending>();
  try {
    // The thread copies host and holds pending itself, because it may outlive this call and the
    // caller's string.
    std::thread([pending, host] {
      HostLookup result = ResolveHost(host);
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->result = std::move(result);
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return {LookupOutcome::Failed, {}, e.what()};
  }
  std::optional<OpenAbort::Watch> watch;
  if (abort != nullptr) {
    // The wake runs on the thread that requests the abort, or here at once when it already was.
    watch.emplace(*abort, [pending] {
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->givenUp = true;
      pending->done.notify_all();
    });
  }
  // Declared after watch, so the lock is released before the Watch is destroyed.
  std::unique_lock<std::mutex> lock(pending->mutex);
  if (!pending->done.wait_until(lock, deadline,
                                [&] { return pending->finished || pending->givenUp; })) {
    return {LookupOutcome::TimedOut, {}, {}};
  }
  // With both flags set, finished wins: an answer that came in time is returned even after a stop.
  if (!pending->finished) return {LookupOutcome::GivenUp, {}, {}};
  return std::move(pending->result);
}

}  // namespace rfreg
