// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli commands that show what the chip reports: its status fields and the
// calibration results of Init. RF, once or over a frequency range.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/subcommands.h"
#include "ops/command_table.h"

namespace rfreg::cli {

// `status [--json] [--watch MS [--count N]]`
void AddStatusCommand(CLI::App& app, Context& ctx, const Command& command);
// `init-rf [--json]`: the run's log, or its calibration record as JSON.
void AddInitRfCommand(CLI::App& app, Context& ctx, const Command& command);
// `sweep --from A --to B --step S [--json]`
void AddSweepCommand(CLI::App& app, Context& ctx, const Command& command);

}  // namespace rfreg::cli
