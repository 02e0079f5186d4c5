// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the main window for layout review: the start-up view, every
// register frame, both command tabs (the calculator also with warnings), the Export
// and Compare dialogs, the About box, the progress window, the maximised window, the
// field search in use, Load All's outcome on the simulated board, the chip column with
// a register the chip holds otherwise, Verify's dialog, the typed-value dialog, and
// the docks docked beside the lists while the status is watched.
#pragma once

#include <QString>

namespace rfreg::ui {

class MainWindow;

// Saves PNG files into `folder` (created when missing). Changes the window's
// selection while it works. False with `error` set when a file cannot be written.
[[nodiscard]] bool SaveScreenshots(MainWindow& window, const QString& folder, QString* error);

}  // namespace rfreg::ui
