// SPDX-License-Identifier: GPL-3.0-or-later
// A started document and its main window, shown on the offscreen platform, with
// helpers that act on the widgets as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "document/document.h"
#include "model/panel.h"
#include "sim/pty_server.h"
#include "ui/main_window.h"

class QAction;
class QWidget;

namespace rfreg::uitest {

class WindowFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // Shows the window on the started document with these ports.
  void Open(ui::PortSetup ports = {});
  // Serves a simulated board on a pty (`server`) and shows the window with its port,
  // reached through the real serial code; behind a port that does not exist when
  // `missingPortFirst`.
  void OpenOnPtyBoard(sim::ServerOptions options = {}, bool missingPortFirst = false);

  QWidget* Widget(const QString& name) const;  // fails the test when missing
  template <class T>
  T* Get(const QString& name) const {
    auto* w = qobject_cast<T*>(Widget(name));
    EXPECT_NE(w, nullptr) << name.toStdString() << " has another type";
    return w;
  }
  QAction* Action(const QString& name) const;

  // Text of row `row` in List1/List3/List4 (`list` 1, 3 or 4) of group `group`.
  std::string Row(int list, int group, int row) const;
  void ClickRow(int list, int group, int row);
  // Empties the box with the keyboard, then types `text` key by key.
  void Type(const QString& box, const QString& text);
  void Click(const QString& name);
  // Clicks Auto Scan and presses OK in the box that tells how it went; fails the test
  // unless that one box came.
  void AutoScan();
  std::string Text(const QString& labelOrBox) const;
  // The caption's text, without the place where the platform marks unsaved changes.
  std::string Caption() const;

  Document document;
  Panel& panel = document.panel();
  std::unique_ptr<ui::MainWindow> window;
  std::unique_ptr<sim::PtyServer> server;  // the board of OpenOnPtyBoard
};

}  // namespace rfreg::uitest
