// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_each.h"

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "cli/board_qt.h"
#include "cli/board_session.h"

namespace rfreg::cli {
namespace {

// One board of an --each run: its own arguments (one port, its own trace file), the
// texts it would have written to stderr, and its session.
struct Board {
  BoardArgs args;
  std::ostringstream messages;
  std::unique_ptr<BoardSession> session;
  BoardOutcome outcome;
};

// A device and a link to it (/dev/serial/by-id/... beside /dev/ttyUSB0) are one port.
// Names that are no files (network ports, the simulated board) never match here.
bool SameDevice(const std::string& a, const std::string& b) {
#ifdef _WIN32
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
#else
  // stat() follows the links; two nodes of one device share its device number.
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

// The boards in the order named; empty (with the usage error reported) when the
// list cannot be run.
std::vector<std::unique_ptr<Board>> NamedBoards(Context& ctx, const BoardArgs& args) {
  std::vector<std::string> names = args.ports;
  if (args.sim) names.push_back(kSimPortName);
  if (names.empty()) {
    Fail(ctx, "--each runs on the boards named with --port (or --sim); none was named");
    return {};
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    // Two sessions on one port would read each other's replies.
    if (!seen.insert(names[i]).second) {
      Fail(ctx, "the board on " + names[i] + " is named twice");
      return {};
    }
    for (size_t k = 0; k < i; ++k) {
      if (SameDevice(names[k], names[i])) {
        Fail(ctx,
             "the board on " + names[k] + " is named twice: " + names[i] + " is the same device");
        return {};
      }
    }
  }
  std::vector<std::unique_ptr<Board>> boards;
  for (size_t i = 0; i < names.size(); ++i) {
    auto board = std::make_unique<Board>();
    board->args = args;
    board->args.each = false;
    board->args.sim = args.sim && i + 1 == names.size();
    board->args.ports.clear();
    if (!board->args.sim) board->args.ports.push_back(names[i]);
    if (!args.trace.empty()) board->args.trace = args.trace + "." + std::to_string(i + 1);
    board->outcome.port = names[i];
    boards.push_back(std::move(board));
  }
  return boards;
}

// The scan, the command and the closing of the port, all on the calling thread.
void RunBoard(Board& board, const Operation& operation, const Report& report) {
  BoardSession& session = *board.session;
  const bool found = session.Scan();
  if (found && operation) operation(session.ops());
  std::string port = std::move(board.outcome.port);
  board.outcome = SessionOutcome(session, found, report);
  board.outcome.port = std::move(port);
  if (!operation) board.outcome.exitCode = found ? 0 : 1;
  session.Release();
}

// Each line a board wrote for stderr, behind its port.
void PrintMessages(const Board& board) {
  std::istringstream in(board.messages.str());
  for (std::string line; std::getline(in, line);) {
    std::cerr << board.outcome.port << ": " << line << "\n";
  }
}

}  // namespace

std::string ResultLine(const BoardOutcome& outcome) {
  const char* how = outcome.interrupted ? "interrupted" : outcome.exitCode == 0 ? "ok" : "failed";
  return outcome.port + ": " + how + ": " + outcome.status;
}

void PrintBoardObject(std::ostream& out, const BoardOutcome& outcome, bool beside) {
  nlohmann::ordered_json object = {
      {"port", outcome.port},
      {"ok", outcome.exitCode == 0},
      {"status", outcome.status},
      {"log", outcome.log},
  };
  if (outcome.interrupted) object["interrupted"] = true;
  // The command's own JSON (an Init. RF record, a status reading) keeps every member,
  // its own "ok" too, beside the board's.
  if (outcome.own.is_object() && !outcome.own.empty()) {
    if (beside) {
      for (const auto& [key, value] : outcome.own.items()) object[key] = value;
    } else {
      object["result"] = outcome.own;
    }
  }
  // Texts from a board or a settings file are not always UTF-8.
  out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

int CombinedExitCode(const std::vector<BoardOutcome>& outcomes) {
  int code = 0;
  for (const BoardOutcome& o : outcomes) code = std::max(code, o.exitCode);
  return code;
}

BoardOutcome SessionOutcome(BoardSession& session, bool found, const Report& report) {
  BoardOutcome outcome;
  Operations& ops = session.ops();
  if (found && ops.protocol().Link() != nullptr) outcome.port = ops.protocol().Link()->Name();
  outcome.exitCode = found ? ExitCode(ops.LastResult()) : 1;
  outcome.status = session.panel().Status();
  outcome.log = session.panel().Log();
  outcome.interrupted = ops.protocol().Interrupted();
  if (found && report) outcome.own = report(ops);
  return outcome;
}

void RunOnEachBoard(Context& ctx, const BoardArgs& args, const Prepare& prepare,
                    const Operation& operation, const Report& report) {
  std::vector<std::unique_ptr<Board>> boards = NamedBoards(ctx, args);
  if (boards.empty()) return;
  for (auto& board : boards) {
    board->session = std::make_unique<BoardSession>(board->args, board->messages);
    if (!board->session->Prepare(ctx)) return;
    if (prepare && !prepare(board->session->ops())) {
      ctx.exitCode = 2;
      return;
    }
  }
  // The application object belongs to the main thread; the boards' threads then
  // each make and use their own port.
  EnsureQtApplication();
  std::vector<std::function<void()>> jobs;
  for (auto& board : boards) {
    jobs.emplace_back([&board, &operation, &report] { RunBoard(*board, operation, report); });
  }
  RunOnThreads(jobs);
  std::vector<BoardOutcome> outcomes;
  for (const auto& board : boards) {
    PrintMessages(*board);
    if (args.json) {
      PrintBoardObject(std::cout, board->outcome, args.reportBeside);
    } else {
      std::cout << ResultLine(board->outcome) << "\n";
    }
    outcomes.push_back(board->outcome);
  }
  std::cout.flush();
  ctx.exitCode = CombinedExitCode(outcomes);
  NoteInterrupt(ctx);
}

}  // namespace rfreg::cli
