// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Link test: packets from one board to another, counted as they arrive, with
// a live plot of the packet error rate (and its 95% interval) and of the RSSI of each
// packet, the summary, and the rows saved as CSV. The test itself is the core's
// Operations::LinkTest; this dialog picks the boards and draws what it reports.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <memory>
#include <optional>
#include <string>

#include "ops/link_test.h"

class QAreaSeries;
class QChart;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QScatterSeries;
class QSpinBox;
class QTimer;
class QValueAxis;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

class MainWindow;

class LinkTestDialog : public QDialog, public LinkTestProgress {
  Q_OBJECT
 public:
  explicit LinkTestDialog(MainWindow& window);
  ~LinkTestDialog() override;

  // Fills the port lists from the window's ports: the transmitter is the board in use
  // when there is one, the receiver the first other port.
  void FillPorts();
  // Runs the test with the choices in the boxes; returns when it ends.
  void Start();
  // Ends the test after the packet in progress; what was counted is kept.
  void Stop() { stopped_ = true; }
  bool Running() const { return running_; }
  // The last run's results; nothing before one ran.
  const std::optional<LinkTestResult>& Result() const { return result_; }
  // Writes the last run's rows to `path`; false with `error` set when it cannot.
  bool SaveCsv(const std::string& path, std::string* error) const;

  // LinkTestProgress
  void Packet(const PacketRow& row, const LinkTestResult& soFar, int total) override;
  bool Cancelled() override;

 public Q_SLOTS:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class OtherBoard;
  void BuildChart();
  void ChooseSettingsFile();
  void AskSaveCsv();
  void Render();
  void ShowSummary(const LinkTestResult& result);
  // The packets counted since the last drawing: the plot, the bar and the summary.
  void Draw();
  void ClearPlot(int total);
  // The board on `port`: the window's own when it is the board in use, else one opened
  // here with the other board's settings. Null with the note set when it cannot be.
  Operations* BoardOn(const std::string& port, const std::string& who,
                      std::unique_ptr<OtherBoard>& own);
  std::string BoardInUse() const;

  MainWindow& window_;
  QComboBox* tx_;
  QComboBox* rx_;
  QLineEdit* settingsFile_;
  QPushButton* browse_;
  QSpinBox* packets_;
  QComboBox* payload_;
  QSpinBox* seed_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* saveCsv_;
  QProgressBar* bar_;
  QLabel* note_;
  QLabel* summary_;
  QChart* perChart_;
  QValueAxis* perPackets_;
  QValueAxis* perAxis_;
  QLineSeries* per_;
  QLineSeries* perLow_;
  QLineSeries* perHigh_;
  QAreaSeries* interval_;
  QChart* rssiChart_;
  QValueAxis* rssiPackets_;
  QValueAxis* rssiAxis_;
  QScatterSeries* rssi_;
  std::optional<LinkTestResult> result_;
  bool running_ = false;
  bool stopped_ = false;
  bool closeWindow_ = false;  // the main window was closed during the run
  int rssiLow_ = 0, rssiHigh_ = 0;
  int plotEvery_ = 1;  // the plot takes every k-th packet
  QTimer* drawTimer_ = nullptr;
  struct Points {
    QList<QPointF> per, low, high, rssi;
  } pending_;                             // not drawn yet
  const LinkTestResult* live_ = nullptr;  // the running test's counts
  int liveIndex_ = 0, liveTotal_ = 0;
};

// Adds Tools > Link test... to the window.
void AddLinkTest(MainWindow& window);

}  // namespace rfreg::ui
