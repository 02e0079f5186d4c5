// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings and board commands share: settings loaded the way the program
// starts and opens files, and edits given on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "document/document.h"
#include "document/settings_edit.h"
#include "model/panel.h"

namespace rfreg::cli {

// Opens `path` exactly as File > Open does; an empty path keeps the start-up settings.
[[nodiscard]] bool LoadSettings(Document& settings, const std::string& path, std::string* error);

// Adds "--config FILE" (settings to start from; the start-up defaults without it).
CLI::Option* AddConfigOption(CLI::App& command, std::string& path);

// Prints "rfreg-cli: MESSAGE" to stderr and sets the exit code for usage and file errors.
void Fail(Context& ctx, const std::string& message);

}  // namespace rfreg::cli
