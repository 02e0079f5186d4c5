// SPDX-License-Identifier: GPL-3.0-or-later
// File > Compare with...: every difference between the current settings and another
// settings file, and the file's value taken for one row or for all of them.
#pragma once

#include <QDialog>

#include "export/snapshot.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace rfreg::ui {

class CompareDialog : public QDialog {
  Q_OBJECT
 public:
  // `file` holds the settings of the file named `fileName`; nothing of it is loaded.
  CompareDialog(Panel& panel, Snapshot file, const QString& fileName, QWidget* parent = nullptr);

 private:
  // Compares again and fills the table.
  void Refresh();
  void TakeSelected();
  void TakeAllValues();
  void UpdateButtons();

  Panel& panel_;
  Snapshot file_;
  QString fileName_;
  std::vector<int> rowControls_;  // per table row: the control a take sets, or -1
  QLabel* summary_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* take_ = nullptr;
  QPushButton* takeAll_ = nullptr;
};

}  // namespace rfreg::ui
