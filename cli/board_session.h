// SPDX-License-Identifier: GPL-3.0-or-later
// Everything one board needs for one command: its settings, its operations, its
// link and trace, and where its texts go. One board, one session; the sessions of
// an --each run share nothing.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "cli/board_run.h"
#include "cli/settings_io.h"
#include "model/host.h"
#include "ops/operations.h"
#include "sim/board.h"

namespace rfreg::cli {

// Message boxes of a program without a window: their text on `messages`, the
// default answer taken.
class CliHost : public QuietHost {
 public:
  explicit CliHost(std::ostream& messages) : messages_(messages) {}
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;

 private:
  std::ostream& messages_;
};

class BoardSession {
 public:
  // `messages` receives the message boxes and why a port could not be opened.
  BoardSession(const BoardArgs& args, std::ostream& messages);
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  // Settings and trace; false (exit code 2 set) on a file error.
  bool Prepare(Context& ctx);
  // Auto Scan over the named ports (and the simulated board); true when one answered.
  // Without ports the system's are scanned, which needs the Qt application.
  bool Scan();
  // Closes the port on the thread that opened it: a Qt port belongs to its thread.
  void Release();

  // The log (ending in a line break when not empty) and "status: " line.
  void Print(std::ostream& out) const;

  Operations& ops() { return ops_; }
  const Panel& panel() const { return settings_.panel(); }

 private:
  // In the order of their lifetimes: the simulated board and the trace file outlive
  // the operations, whose link and protocol refer to them.
  const BoardArgs& args_;
  std::ostream& messages_;
  std::unique_ptr<sim::Board> board_;
  std::ofstream trace_;
  Document settings_;
  CliHost host_;
  Operations ops_;
};

// The exit code of an operation's outcome.
int ExitCode(OpResult result);

}  // namespace rfreg::cli
