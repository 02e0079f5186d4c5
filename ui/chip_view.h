// SPDX-License-Identifier: GPL-3.0-or-later
// The docks that show the chip at work: "Chip status" (read and watch the status
// fields, with a live plot) and "Calibration history" (every Init. RF run, and the
// calibration sweep), each shown from the View menu.
#pragma once

#include <QString>

class QDir;
class QMainWindow;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

// Adds the View menu (before Help), the two docks and the sweep dialog to `window`.
// The docks open docked beside the register lists.
void AddChipViewDocks(QMainWindow& window, Operations& ops);

// Pictures of the status plot while watching and of a sweep's plot; finds the board
// with Auto Scan first. False with `error` set when a file cannot be written.
[[nodiscard]] bool SaveChipViewScreenshots(QMainWindow& window, const QDir& dir, QString* error);

}  // namespace rfreg::ui
