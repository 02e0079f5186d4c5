// SPDX-License-Identifier: GPL-3.0-or-later
// Auto Scan connects to the ports served over the network all at once, each on a
// thread of its own, because one connect can take seconds. What an open on such a
// thread needs from the scan: to give up as soon as the scan is stopped, and to
// keep what it would say, so that the scanning thread says it, on its own thread
// and in the order of the port list.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <vector>

namespace rfreg {

// Stops the opens of one scan. Every member is safe on any thread.
class OpenAbort {
 public:
  class Watch;

  OpenAbort() = default;
  OpenAbort(const OpenAbort&) = delete;
  OpenAbort& operator=(const OpenAbort&) = delete;

  // From now on every open that watches this gives up; the watches' wakes run here.
  void Request();
  bool Requested() const;

 private:
  mutable std::mutex mutex_;
  bool requested_ = false;
  std::list<std::function<void()>> wakes_;
};

// Runs `wake` once the abort is requested (on the requesting thread), or at once when
// it already was. Once the Watch is gone its wake neither runs nor is running.
class OpenAbort::Watch {
 public:
  Watch(OpenAbort& abort, std::function<void()> wake);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  OpenAbort& abort_;
  std::list<std::function<void()>>::iterator wake_;
};

// Set on a thread while it opens a port for a scan. Links that can take long to open
// (network ports) look for it; every other open ignores it.
class OpenScope {
 public:
  explicit OpenScope(OpenAbort& abort);
  ~OpenScope();
  OpenScope(const OpenScope&) = delete;
  OpenScope& operator=(const OpenScope&) = delete;

  // The scope of the calling thread; nullptr on a thread that opens for no scan.
  static OpenScope* Current();

  OpenAbort& Abort() const { return abort_; }
  // Keeps what the open would have told now, for the scanning thread to tell.
  void Keep(std::function<void()> tell) { kept_.push_back(std::move(tell)); }
  std::vector<std::function<void()>> TakeKept() { return std::move(kept_); }

 private:
  OpenAbort& abort_;
  std::vector<std::function<void()>> kept_;
  OpenScope* outer_;
};

}  // namespace rfreg
