// SPDX-License-Identifier: GPL-3.0-or-later
// The "Link monitor" dock: every exchange on the link as it happens, in bytes and in
// words, with Pause, Clear, a filter by command and Save as… to a trace file.
#pragma once

class QAction;
class QMainWindow;

namespace rfreg {
class BoardProtocol;
class Host;
}  // namespace rfreg

namespace rfreg::ui {

// Adds the dock to `window` (hidden, docked beside the lists), takes the protocol's
// trace for it and returns the action that shows and hides it. Its time column shows
// the time of day while the window's "Check_LogTimes" box is ticked.
QAction* AddLinkMonitor(QMainWindow& window, BoardProtocol& protocol, Host& host);

}  // namespace rfreg::ui
