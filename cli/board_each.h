// SPDX-License-Identifier: GPL-3.0-or-later
// One command on many boards at once (--each): a session per board, each run on a
// thread of its own from the scan to the closing of its port, then one result line
// (or JSON object) per board in the order the boards were named.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/board_run.h"

namespace rfreg::cli {

class BoardSession;

// How one board's command ended.
struct BoardOutcome {
  std::string port;  // as named with --port; "sim" for the simulated board
  int exitCode = 1;  // as the command alone on that board would have ended
  bool interrupted = false;  // a signal stopped its command before the end
  std::string status;
  std::string log;
  nlohmann::ordered_json own;  // the command's own JSON; null when it has none
};

// "PORT: ok: STATUS" or "PORT: failed: STATUS"; "PORT: interrupted: STATUS" for a
// board whose command a signal stopped.
std::string ResultLine(const BoardOutcome& outcome);
// {"port", "ok", "status", "log", and "result": the command's own JSON when it has
// one} on one line; with `beside`, the own JSON's members follow "log" instead.
void PrintBoardObject(std::ostream& out, const BoardOutcome& outcome, bool beside = false);
// 0 when every board succeeded, otherwise the highest code of a board.
int CombinedExitCode(const std::vector<BoardOutcome>& outcomes);

// The outcome of a session whose run ended; its port is the one the board was found
// on (or "" when none was).
BoardOutcome SessionOutcome(BoardSession& session, bool found, const Report& report);

// Runs `operation` (Auto Scan alone when empty) on each board of `args`, prints the
// results and sets the exit code. Usage errors (no board named, a port named twice,
// a file error) run nothing.
void RunOnEachBoard(Context& ctx, const BoardArgs& args, const Prepare& prepare,
                    const Operation& operation, const Report& report);

}  // namespace rfreg::cli
