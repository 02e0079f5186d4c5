// SPDX-License-Identifier: GPL-3.0-or-later
// Where the docks open: in the window beside the register lists, all in one place as
// tabs, hidden until the View menu shows them. They float and dock again as the user
// drags them; the window remembers their places by their object names.
#pragma once

class QDockWidget;
class QMainWindow;

namespace rfreg::ui {

// Adds `dock` (which has its object name) to `window`, hidden.
void PlaceDock(QMainWindow& window, QDockWidget& dock);

}  // namespace rfreg::ui
