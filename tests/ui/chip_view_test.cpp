// SPDX-License-Identifier: GPL-3.0-or-later
// The "Chip status" and "Calibration history" docks and the sweep dialog, against
// the simulated board on a pty.
#include <QAction>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "link/qt_serial_link.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/calibration_docks.h"
#include "ui/status_dock.h"

namespace rfreg::uitest {
namespace {

// Checks the Chip status and Calibration history docks and the sweep dialog against the simulated
// board served on a pty and reached through the serial link. Start turns on the board's live
// status and turns pacing off, then opens the window on the pty and runs Auto Scan, so each test
// that calls it has a detected board. The helpers find the status dock by object name, a table by
// name, the line series of a chart view and the text of a table cell. One test needs no board and
// calls Open alone.
class ChipViewTest : public WindowFixture {
 protected:
  void Start(sim::Options board = {}) {
    sim::ServerOptions options;
    options.board = board;
    options.board.liveStatus = true;
    options.pace = false;
    OpenOnPtyBoard(std::move(options));
    AutoScan();
  }
  // Docked in the window, its buttons are there to click only while it is shown.
  void ShowStatus() { Status()->show(); }
  ui::StatusDock* Status() { return window->findChild<ui::StatusDock*>("Dock_ChipStatus"); }
  QTableWidget* Table(const char* name) { return Get<QTableWidget>(name); }
  std::vector<QLineSeries*> Series(const char* chartView) {
    std::vector<QLineSeries*> out;
    for (QAbstractSeries* s : Get<QChartView>(chartView)->chart()->series()) {
      out.push_back(qobject_cast<QLineSeries*>(s));
    }
    return out;
  }
  static std::string Cell(QTableWidget* t, int row, int column) {
    return t->item(row, column)->text().toStdString();
  }
};

TEST_F(ChipViewTest, ViewMenuShowsTheDocksBesideTheWindow) {
  Start();
  for (const char* name : {"mChipStatus", "mCalHistory"}) {
    QAction* show = Action(name);
    ASSERT_NE(show, nullptr) << name;
    show->trigger();
  }
  EXPECT_TRUE(Widget("Dock_ChipStatus")->isVisible());
  // The history dock opens docked, not floating.
  EXPECT_FALSE(Get<QDockWidget>("Dock_CalHistory")->isFloating());
  EXPECT_EQ(Get<QDockWidget>("Dock_ChipStatus")->windowTitle().toStdString(), "Chip status");
  EXPECT_EQ(Get<QDockWidget>("Dock_CalHistory")->windowTitle().toStdString(),
            "Calibration history");
  // The sweep is a separate widget named Form_Sweep, not a dock.
  Action("mSweep")->trigger();
  EXPECT_TRUE(Widget("Form_Sweep")->isVisible());
}

// Receiving, the RSSI moves between readings: exactly the rows whose value changed
// are highlighted.
TEST_F(ChipViewTest, ReadStatusHighlightsWhatChangedSinceThePreviousRead) {
  Start();
  ShowStatus();
  Click("Cmd_Strobe_4");
  const std::string log = panel.Log();
  Click("Cmd_ReadStatus");
  QTableWidget* table = Table("Table_Status");
  // One row per status field; column 1 holds the address, 2 the field, 3 the value and 4 its bits.
  ASSERT_EQ(table->rowCount(), 70);
  EXPECT_EQ(Cell(table, 0, 1) + " " + Cell(table, 0, 2) + "=" + Cell(table, 0, 3) + " [" +
                Cell(table, 0, 4) + "]",
            "00 CSC[2:0]=0 [000]");
  EXPECT_EQ(panel.Log(), log);  // the reading goes to the table, not the log
  bool sawChange = false;
  // Reads again, up to 10 times, until some value moves; on each read, a row is highlighted
  // exactly when its value differs from the read before.
  for (int attempt = 0; attempt < 10 && !sawChange; ++attempt) {
    std::vector<std::string> before;
    for (int row = 0; row < 70; ++row) before.push_back(Cell(table, row, 3));
    Click("Cmd_ReadStatus");
    for (int row = 0; row < 70; ++row) {
      const bool changed = Cell(table, row, 3) != before[static_cast<size_t>(row)];
      // A highlight is any background brush other than Qt::NoBrush.
      const bool marked = table->item(row, 3)->background().style() != Qt::NoBrush;
      EXPECT_EQ(marked, changed) << Cell(table, row, 2);
      sawChange = sawChange || changed;
    }
  }
  EXPECT_TRUE(sawChange);
}

TEST_F(ChipViewTest, WatchingPlotsTickedFieldsAndStopsWhenTheBoardIsLost) {
  // The scan, two full readings, then the pty closes in the third.
  Start({.disconnectAfter = 2 + 2 * 38 + 5});
  ShowStatus();
  ui::StatusDock* dock = Status();
  // A 50 ms interval keeps the three readings within the 20 s wait below.
  Get<QSpinBox>("Text_WatchMs")->setValue(50);
  dock->SetTicked({"0C ADC[7:0]", "PA01 RCO[9:0]"});
  Click("Cmd_Watch");
  EXPECT_TRUE(dock->Watching());
  QTRY_VERIFY_WITH_TIMEOUT(!dock->Watching(), 20000);
  EXPECT_EQ(Text("Lbl_WatchNote"), "Watching stopped: the board is lost");
  EXPECT_FALSE(Get<QPushButton>("Cmd_Watch")->isChecked());
  QStringList plotted;
  for (QLineSeries* series : Series("ChartView_Status")) {
    plotted << series->name() + ":" + QString::number(series->count());
  }
  plotted.sort();
  // Each ticked field has 2 points, one per full reading before the board was lost.
  EXPECT_EQ(plotted.join(' ').toStdString(), "0C ADC[7:0]:2 PA01 RCO[9:0]:2");
}

TEST_F(ChipViewTest, InitRfAddsAHistoryRowThatExportsAndClears) {
  Start();
  Click("Cmd_InitRF");
  QTableWidget* table = Table("Table_CalHistory");
  ASSERT_EQ(table->rowCount(), 1);
  std::string row;
  // Columns 1 to 10 hold the calibration values and the outcome.
  for (int column = 1; column < 11; ++column) row += Cell(table, 0, column) + "|";
  EXPECT_EQ(row, "433.2|8|0|9|0|1|0|60|140|OK|");

  QTemporaryDir dir;
  const QString path = dir.filePath("history.csv");
  QString error;
  ASSERT_TRUE(window->findChild<ui::HistoryDock*>()->ExportCsv(path, &error))
      << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Splitting on '\n' gives the header, one data row and the empty text after the final newline;
  // each line ends in '\r'.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].toStdString(), "time,rf_mhz,fb,fbcf,vcb,vccf,vb,vbcf,rlm,rhm,outcome\r");
  EXPECT_TRUE(lines[1].endsWith(",433.2,8,0,9,0,1,0,60,140,OK\r")) << lines[1].toStdString();

  Click("Cmd_ClearHistory");
  EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(ChipViewTest, SweepPlotsEachRunAndCanBeCancelled) {
  Start();
  auto* sweep = window->findChild<ui::SweepDialog*>("Form_Sweep");
  sweep->show();
  // 470 to 490 MHz in steps of 10 gives 3 frequencies: 470, 480 and 490.
  sweep->SetRange(470, 490, 10);
  Click("Cmd_SweepStart");
  EXPECT_EQ(Text("Lbl_SweepNote"), "3 of 3 frequencies calibrated");
  EXPECT_EQ(Get<QProgressBar>("Progress_Sweep")->value(), 3);
  QStringList points;
  for (QLineSeries* series : Series("ChartView_Sweep")) {
    QStringList ys;
    for (const QPointF& p : series->points()) ys << QString::number(p.y());
    points << series->name() + "=" + ys.join(',');
  }
  // One series per calibrated value, with one point per frequency in sweep order.
  EXPECT_EQ(points.join(' ').toStdString(), "VB=4,5,5 VB2=0,6,6 VB3=0,7,7 VCB=9,9,9 FB=8,8,8");
  EXPECT_EQ(Table("Table_CalHistory")->rowCount(), 3);
  // The calculator's frequency is the same after the sweep.
  EXPECT_EQ(panel.Get("RF_freq_0").text, "433.2");

  // Cancel pressed while the first run waits for the board.
  QTimer::singleShot(0, window.get(), [this] { Click("Cmd_SweepCancel"); });
  Click("Cmd_SweepStart");
  EXPECT_EQ(Text("Lbl_SweepNote"), "1 of 3 frequencies calibrated, cancelled");
}

// The sweep's frequency boxes take a decimal comma for the point, as the calculator does.
TEST_F(ChipViewTest, SweepBoxesTakeADecimalComma) {
  Open();
  auto* step = window->findChild<QDoubleSpinBox*>("Text_SweepStep");
  ASSERT_NE(step, nullptr);
  QLineEdit* edit = step->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "2,5");
  // interpretText commits the typed text to value() without waiting for the box to lose focus.
  step->interpretText();
  EXPECT_EQ(step->value(), 2.5);
}

}  // namespace
}  // namespace rfreg::uitest
