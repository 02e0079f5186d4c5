// SPDX-License-Identifier: GPL-3.0-or-later
// Where the docks open: in the window beside the register lists, all in one place as
// tabs, hidden until the View menu shows them. They float and dock again as the user
// drags them; the window remembers their places by their object names.
#pragma once

class QDockWidget;
class QMainWindow;

namespace rfreg::ui {

// Adds `dock` (which has its object name) to `window`, hidden. Whenever it is shown
// docked, the window is kept on its screen (KeepWindowOnScreen).
void PlaceDock(QMainWindow& window, QDockWidget& dock);

// After `shown` was shown docked in `window`: a window that grew past its screen's free
// area is narrowed to it (not below its least width) and moved back onto it. When the
// window's least width with the dock docked does not fit the screen, though it would
// without it, the dock floats over the window instead. A maximised window is left alone.
void KeepWindowOnScreen(QMainWindow& window, QDockWidget& shown);

}  // namespace rfreg::ui
