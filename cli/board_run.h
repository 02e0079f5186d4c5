// SPDX-License-Identifier: GPL-3.0-or-later
// One board command of rfreg-cli: settings loaded, the board found on the named
// ports (or the in-process simulated board), the operation run, and its log and
// status printed.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "ops/operations.h"

namespace rfreg::cli {

struct BoardArgs {
  std::vector<std::string> ports;  // --port, in the order given
  bool sim = false;                // --sim: an in-process simulated board
  std::string config;              // --config FILE
  std::string trace;               // --trace FILE
  bool each = false;               // --each: the command on every named board at once
  bool json = false;               // --json: one JSON object per board
  bool ownOutput = false;     // the operation prints its own results (no log; status on stderr)
  bool reportBeside = false;  // --json: the report's members join the board's object
                              // (data read back) rather than its "result"
};

// Adds --port, --sim, --trace, --each and --json (and --config when `withConfig`).
void AddBoardOptions(CLI::App& command, BoardArgs& args, bool withConfig);

// Runs `operation` on a found board. Exit code 0 when it succeeded, 1 when the board
// refused or did not answer (or none was found), 2 for a usage or file error (`prepare`
// may report one by returning false after calling Fail).
// With --each, on every named board at once, each on its own thread (see board_each.h).
// `report`, when given, is the command's own JSON for --json, taken after a run on a
// found board; its members join the board's object.
using Operation = std::function<void(Operations&)>;
using Prepare = std::function<bool(Operations&)>;
using Report = std::function<nlohmann::ordered_json(Operations&)>;
void RunBoardCommand(Context& ctx, const BoardArgs& args, const Prepare& prepare,
                     const Operation& operation, const Report& report = {});

// Only Auto Scan: prints the port where a board answered (with --each: on which of
// the named ports a board answered).
void RunScan(Context& ctx, const BoardArgs& args);

// After a command that a SIGINT or SIGTERM stopped: says so on stderr and sets the
// exit code to 128 + the signal (130, 143).
void NoteInterrupt(Context& ctx);

// The name the in-process simulated board is scanned under.
inline constexpr char kSimPortName[] = "sim";

}  // namespace rfreg::cli
