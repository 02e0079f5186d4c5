// SPDX-License-Identifier: GPL-3.0-or-later
// Help > Check port: the port check of the board's port (or, before a board was
// found, of the port chosen in the list), shown as text the user can copy.
#pragma once

#include <QDialog>
#include <QString>

namespace rfreg::ui {

class MainWindow;

class PortCheckDialog : public QDialog {
 public:
  PortCheckDialog(const QString& findings, QWidget* parent);
};

// Adds the menu item (mCheckPort) to the window's Help menu.
void AddPortCheck(MainWindow& window);

}  // namespace rfreg::ui
