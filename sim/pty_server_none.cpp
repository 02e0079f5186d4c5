// SPDX-License-Identifier: GPL-3.0-or-later
// PtyServer where the Linux pty server (pty_server.cpp) is not built: it only says
// that the simulated board is not available, so that rfreg and rfreg-sim still build.
#include "sim/pty_server.h"

#ifndef __linux__

namespace sim {

class PtyServer::Loop {};

PtyServer::PtyServer(ServerOptions opts) : opts_(std::move(opts)) {}

PtyServer::~PtyServer() = default;

bool PtyServer::Start() {
  std::lock_guard lock(mutex_);
  error_ = "the simulated board is not available on this system (it needs Linux pseudo-terminals)";
  return false;
}

void PtyServer::Stop() {}

void PtyServer::CloseAll() {}

std::string PtyServer::SlavePath() const {
  return {};
}

std::string PtyServer::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool PtyServer::Running() const {
  return false;
}

void PtyServer::Inspect(const std::function<void(const Board&)>&) const {}

void BlockStopSignals() {}

void WaitForStopSignal() {}

}  // namespace sim

#endif  // !__linux__
