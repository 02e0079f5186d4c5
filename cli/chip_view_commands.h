// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli commands that show what the chip reports: its status fields and the
// calibration results of Init. RF, once or over a frequency range; the whole read
// list, and how it compares with the settings.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/subcommands.h"
#include "ops/command_table.h"

namespace rfreg::cli {

// `status [--json] [--watch MS [--count N]]`
void AddStatusCommand(CLI::App& app, Context& ctx, const Command& command);
// `init-rf [--json]`: the run's log, or the board's JSON object with the run's
// calibration record as its "result" (with and without --each).
void AddInitRfCommand(CLI::App& app, Context& ctx, const Command& command);
// `sweep --from A --to B --step S [--json]`
void AddSweepCommand(CLI::App& app, Context& ctx, const Command& command);
// `read-all [--json]`: every register of the read list read back.
void AddReadAllCommand(CLI::App& app, Context& ctx, const Command& command);
// `verify FILE [--json]`: Read All, then the registers and fields that differ from FILE.
void AddVerifyCommand(CLI::App& app, Context& ctx, const Command& command);

}  // namespace rfreg::cli
