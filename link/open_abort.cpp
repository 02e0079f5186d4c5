// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/open_abort.h"

namespace rfreg {
namespace {

thread_local OpenScope* tCurrentScope = nullptr;

}  // namespace

void OpenAbort::Request() {
  // The lock is held while the wakes run, so that a Watch that ends meanwhile waits
  // for its wake to be over.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (requested_) return;
  requested_ = true;
  for (const std::function<void()>& wake : wakes_) wake();
}

bool OpenAbort::Requested() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return requested_;
}

OpenAbort::Watch::Watch(OpenAbort& abort, std::function<void()> wake) : abort_(abort) {
  const std::lock_guard<std::mutex> lock(abort_.mutex_);
  wake_ = abort_.wakes_.insert(abort_.wakes_.end(), std::move(wake));
  if (abort_.requested_) (*wake_)();
}

OpenAbort::Watch::~Watch() {
  const std::lock_guard<std::mutex> lock(abort_.mutex_);
  abort_.wakes_.erase(wake_);
}

OpenScope::OpenScope(OpenAbort& abort) : abort_(abort), outer_(tCurrentScope) {
  tCurrentScope = this;
}

OpenScope::~OpenScope() {
  tCurrentScope = outer_;
}

OpenScope* OpenScope::Current() {
  return tCurrentScope;
}

}  // namespace rfreg
