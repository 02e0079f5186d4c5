// SPDX-License-Identifier: GPL-3.0-or-later
// "Chip status": every status field in a table, read once or watched every N ms,
// with a plot over time of the fields the user ticks.
#pragma once

#include <QDockWidget>
#include <QTimer>
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "ops/status_read.h"

class QBoxLayout;
class QChart;
class QLabel;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QValueAxis;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

class StatusDock : public QDockWidget {
  Q_OBJECT
 public:
  StatusDock(Operations& ops, QWidget* parent);

  // "Read status": one reading into the table (nothing while another operation runs).
  void ReadOnce();
  void StartWatch();
  // Ends watching; `why` is shown under the buttons ("" for the user's own stop).
  void StopWatch(const QString& why);
  bool Watching() const { return watching_; }
  // Fields plotted while watching: "REG LABEL", as "0C ADC[7:0]".
  void SetTicked(const std::set<std::string>& fields);

 private:
  void ShowReading(const StatusReading& reading);
  void Plot(const StatusReading& reading);
  void Tick();
  // Table and plot side by side when floating or docked above or below the window,
  // one over the other when docked at its side.
  void Arrange();

  Operations& ops_;
  QBoxLayout* tableAndPlot_;
  QTableWidget* table_;
  QSpinBox* interval_;
  QPushButton* watch_;
  QLabel* note_;
  QChart* chart_;
  QValueAxis* time_;
  QValueAxis* value_;
  std::map<std::string, QLineSeries*> series_;
  std::set<std::string> ticked_{"0C ADC[7:0]"};
  StatusReading previous_;
  QTimer timer_;
  bool watching_ = false;
  std::chrono::steady_clock::time_point watchStart_;
};

}  // namespace rfreg::ui
