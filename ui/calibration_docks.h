// SPDX-License-Identifier: GPL-3.0-or-later
// "Calibration history": a row per Init. RF run of the session, with Export CSV and
// Clear; and the calibration sweep dialog with its plot of VB, VCB and FB against
// the RF frequency.
#pragma once

#include <QDialog>
#include <QDockWidget>

#include "ops/calibration.h"

class QChart;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QValueAxis;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

class HistoryDock : public QDockWidget {
  Q_OBJECT
 public:
  HistoryDock(Operations& ops, QWidget* parent);
  ~HistoryDock() override;
  // Writes the history as CSV to `path`; false with `error` set when it cannot.
  bool ExportCsv(const QString& path, QString* error) const;
  void Refresh();

 private:
  Operations& ops_;
  QTableWidget* table_;
};

class SweepDialog : public QDialog, public SweepProgress {
  Q_OBJECT
 public:
  SweepDialog(Operations& ops, QWidget* parent);
  void SetRange(double from, double to, double step);
  // Runs the sweep over the range in the boxes; returns when it ends.
  void Start();
  void Cancel() { cancelled_ = true; }

  // SweepProgress
  void Progress(int done, int total) override;
  bool Cancelled() override;

 private:
  void AddPoint(const CalibrationRecord& record);

  Operations& ops_;
  QDoubleSpinBox* from_;
  QDoubleSpinBox* to_;
  QDoubleSpinBox* step_;
  QPushButton* start_;
  QPushButton* cancel_;
  QProgressBar* bar_;
  QLabel* note_;
  QChart* chart_;
  QValueAxis* frequency_;
  QValueAxis* value_;
  std::vector<QLineSeries*> series_;  // VB (first value), VB2, VB3, VCB, FB
  bool cancelled_ = false;
};

}  // namespace rfreg::ui
