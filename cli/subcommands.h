// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli: the subcommands, grouped by what they work on.
#pragma once

#include <CLI/CLI.hpp>

namespace rfreg::cli {

// Exit codes: 0 success, 1 the board refused or did not answer, or a calibration failed
// (diff: files differ), 2 a usage or file error.
struct Context {
  int exitCode = 0;
};

void AddSettingsCommands(CLI::App& app, Context& ctx);    // defaults, show, set, diff
void AddBoardCommands(CLI::App& app, Context& ctx);       // scan, write, read, load-all, ...
void AddExportCommand(CLI::App& app, Context& ctx);       // export
void AddDecodeTraceCommand(CLI::App& app, Context& ctx);  // decode-trace
void AddDoctorCommand(CLI::App& app, Context& ctx);       // doctor
void AddLinkTestCommand(CLI::App& app, Context& ctx);     // link-test

}  // namespace rfreg::cli
