// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sim/board.h"
#include "sim/line.h"

namespace sim {

struct ServerOptions {
  Options board;
  std::string linkPath;  // symbolic link made to the pty, "" for none
  int baud = 57600;      // line speed paced when `pace` is set; 10 bits a byte
  bool pace = true;      // false: frames paced, each reply sent whole
  // No UART in the path (a USB CDC board): frames are in as soon as written, replies
  // leave whole, the baud rate is ignored. Overrides `pace`.
  bool unpaced = false;
  // A USB serial adapter's latency timer holds the replies on their way to the client.
  std::optional<LatencyTimer> latency = std::nullopt;
  std::string traceFile;  // "" for no trace
};

// Serves a simulated board on a pseudo-terminal from a background thread.
// Start/Stop may be called from any thread; the destructor stops.
class PtyServer {
 public:
  explicit PtyServer(ServerOptions opts);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pty (and link and trace file) and starts serving. A new board
  // is made from the options on every start. False with Error() on failure.
  [[nodiscard]] bool Start();
  // Stops serving, closes the pty, removes the link. Safe to call twice.
  void Stop();

  [[nodiscard]] std::string SlavePath() const;
  [[nodiscard]] std::string Error() const;
  [[nodiscard]] bool Running() const;
  // True once the pty was closed after --disconnect-after frames.
  [[nodiscard]] bool Disconnected() const { return disconnected_; }
  // Runs fn on the board while the server does not touch it.
  void Inspect(const std::function<void(const Board&)>& fn) const;

 private:
  class Loop;
  void CloseAll();

  ServerOptions opts_;
  mutable std::mutex mutex_;  // guards everything below except the atomics
  std::unique_ptr<Board> board_;
  mutable std::mutex boardMutex_;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
  std::string slavePath_;
  std::string error_;
  int master_ = -1, slave_ = -1, wakeRead_ = -1, wakeWrite_ = -1;
  std::atomic<bool> disconnected_{false};
};

// rfreg-sim serves until SIGINT or SIGTERM. Call BlockStopSignals before the first
// Start, so that no serving thread takes them, then WaitForStopSignal.
void BlockStopSignals();
void WaitForStopSignal();

}  // namespace sim
