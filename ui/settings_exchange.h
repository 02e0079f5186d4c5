// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export... and File > Compare with...: the settings handed on to other
// programs, and compared with another settings file.
#pragma once

#include <functional>

#include "config/config_file.h"
#include "model/host.h"
#include "model/panel.h"

class QMenu;
class QWidget;

namespace rfreg::ui {

// Adds both actions to `file` ("mExport", "mCompare"). `busy` tells whether a board
// operation runs: then both do nothing, as Open does. `later` keeps a command for the
// end of a running status poll (true) or answers false when none runs.
void AddSettingsExchange(QMenu& file, QWidget& window, Panel& panel, Host& host,
                         ConfigState& config, std::function<bool()> busy,
                         std::function<bool(std::function<void()>)> later);

// The two commands themselves.
// Export reports where it wrote in the status bar.
void ExportSettings(QWidget& window, Panel& panel, Host& host, ConfigState& config);
void CompareWithFile(QWidget& window, Panel& panel, Host& host, ConfigState& config);

}  // namespace rfreg::ui
