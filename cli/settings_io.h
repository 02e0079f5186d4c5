// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings and board commands share: settings loaded the way the program
// starts and opens files, and edits given on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "document/document.h"
#include "model/panel.h"

namespace rfreg::cli {

// Opens `path` exactly as File > Open does; an empty path keeps the start-up settings.
[[nodiscard]] bool LoadSettings(Document& settings, const std::string& path, std::string* error);

// Adds "--config FILE" (settings to start from; the start-up defaults without it).
CLI::Option* AddConfigOption(CLI::App& command, std::string& path);

// The control an edit target names: a control name ("Combo_RX1_7", "crystal_freq_0")
// or REG.FIELD ("0A.ETH", "pa0e.pml"). A field shown as several boxes (the whitening
// seed) gives all of them. Empty with `error` filled when there is no such control.
[[nodiscard]] std::vector<int> ResolveTarget(const Panel& panel, std::string_view target, std::string* error);

// Applies "TARGET=VALUE" as a user's edit: typed through the box's key filter, or
// the check box clicked, or the option chosen, each running the control's event.
// VALUE: 0/1 for a check box, the option position or a unique option text for a combo
// box, the text for a text box (refused when the box would drop a character).
[[nodiscard]] bool ApplyEdit(Panel& panel, std::string_view edit, std::string* error);

// Prints "rfreg-cli: MESSAGE" to stderr and sets the exit code for usage and file errors.
void Fail(Context& ctx, const std::string& message);

}  // namespace rfreg::cli
