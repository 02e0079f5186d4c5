// SPDX-License-Identifier: GPL-3.0-or-later
// "Init. RF Process": the modeless window that shows how far the RF
// initialisation has come while the main window is disabled.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace rfreg::ui {

class ProgressWindow : public QWidget {
 public:
  explicit ProgressWindow(QWidget* owner);
  void SetPercent(int percent);
  // The step the initialisation is at, under the bar.
  void SetStep(const QString& step);

 private:
  QProgressBar* bar_;
  QLabel* step_;
  QLabel* percent_;
};

}  // namespace rfreg::ui
