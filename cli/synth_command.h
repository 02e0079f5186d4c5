// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli synth: what the synthesizer registers of a settings file really make.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/subcommands.h"

namespace rfreg::cli {

void AddSynthCommand(CLI::App& app, Context& ctx);

}  // namespace rfreg::cli
