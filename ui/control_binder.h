// SPDX-License-Identifier: GPL-3.0-or-later
// Widgets for the Panel's controls and labels. Each widget shows the Panel's
// state and forwards the user's edits to it; Panel notifications update exactly
// the widget that changed.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/edit_history.h"
#include "model/panel.h"

class QLabel;
class QWidget;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

class TypingFilter;

class ControlBinder : public QObject {
 public:
  // User edits go to the Panel through the operations' busy gate, each one a step
  // of the edit history.
  ControlBinder(Panel& panel, Operations& ops, EditHistory& history, QObject* parent);

  // The widget of a control (check box, combo box or line edit), named as the
  // control ("Check_PLL4_15"), created once; nullptr for an unknown name.
  QWidget* Control(std::string_view name, QWidget* parent);
  QWidget* Control(int id, QWidget* parent);
  // A label that mirrors a Panel label ("rcounter_0", "lbl_FIFO_0"), named as it.
  QLabel* Label(const std::string& name, QWidget* parent);

  void ControlChanged(int id);
  void LabelChanged(const std::string& name);

 private:
  QWidget* Create(int id, QWidget* parent);
  void Show(int id);
  void Edit(int id, const std::function<void(Panel&)>& edit);

  Panel& panel_;
  Operations& ops_;
  EditHistory& history_;
  std::vector<QWidget*> widgets_;  // by control id
  std::map<std::string, QLabel*, std::less<>> labels_;
  TypingFilter* typing_;
};

}  // namespace rfreg::ui
