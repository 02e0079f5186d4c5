// SPDX-License-Identifier: GPL-3.0-or-later
// Watching the chip's status leaves the window usable: each reading is a short poll,
// edits between polls stay, and what is asked during one runs when it ends. Also the
// docks' places, the times of day in the log and the link monitor, and the caption.
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "link/qt_serial_link.h"
#include "ops/operations.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/link_monitor_model.h"
#include "ui/status_dock.h"

namespace rfreg::uitest {
namespace {

class WatchTest : public WindowFixture {
 protected:
  // The simulated board on a pty, found by Auto Scan. Every row read is answered a
  // little late, so that the window serves events while a poll waits.
  void Start(sim::Options board = {}) {
    sim::ServerOptions options;
    options.board = std::move(board);
    options.board.liveStatus = true;
    options.board.faults.push_back({sim::Fault::Late, "RC", 0, 2});
    options.pace = false;
    OpenOnPtyBoard(std::move(options));
    AutoScan();
    Action("mChipStatus")->trigger();
  }
  void TearDown() override {
    probe_.reset();
    WindowFixture::TearDown();
  }

  ui::StatusDock* Dock() { return window->findChild<ui::StatusDock*>("Dock_ChipStatus"); }
  // Readings shown since the watch began: the points of the plotted ADC value.
  int Readings() {
    for (QAbstractSeries* s : Get<QChartView>("ChartView_Status")->chart()->series()) {
      if (s->name() == "0C ADC[7:0]")
        return static_cast<int>(qobject_cast<QLineSeries*>(s)->count());
    }
    return 0;
  }
  // Every 50 ms, with the frame of register 0x04 (PLL IV) in view.
  void Watch() {
    panel.SelectListRow(0, 4);
    Get<QSpinBox>("Text_WatchMs")->setValue(50);
    Click("Cmd_Watch");
    ASSERT_TRUE(Dock()->Watching());
  }
  // Calls `during` once, from inside the next poll, while it waits for the board (the
  // wait serves the window's timers).
  void DuringNextPoll(std::function<void()> during) {
    probe_ = std::make_unique<QTimer>();
    probe_->setInterval(0);
    QObject::connect(probe_.get(), &QTimer::timeout, [this, during] {
      if (!window->operations().Gate().Polling()) return;
      probe_->stop();
      during();
    });
    probe_->start();
  }
  std::vector<std::string> BoardFrames() {
    std::vector<std::string> frames;
    server->Inspect([&](const sim::Board& b) { frames = b.FramesReceived(); });
    return frames;
  }

  std::unique_ptr<QTimer> probe_;
};

TEST_F(WatchTest, EditBetweenPollsReachesTheImageAndIsNotUndone) {
  Start();
  Watch();
  QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 1, 10000);
  auto* box = Get<QCheckBox>("Check_PLL4_15");
  ASSERT_TRUE(box->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(panel.Get("Check_PLL4_15").checked);
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);

  const int seen = Readings();
  QTRY_VERIFY_WITH_TIMEOUT(Readings() >= seen + 2, 10000);
  EXPECT_TRUE(Dock()->Watching());
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(panel.Get("Check_PLL4_15").checked);
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);
  EXPECT_EQ(panel.RegListValue[4], "8620");
  EXPECT_EQ(panel.ConfigDirty, -1);
}

// During a poll nothing is greyed: a field edit and a command asked then both wait
// for the poll's end, and the command's frame follows the poll's last read.
TEST_F(WatchTest, EditAndCommandDuringAPollRunWhenItEnds) {
  Start();
  Watch();
  QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 1, 10000);
  struct During {
    bool editable = false, clickable = false, menu = false, busyCursor = true;
    bool panelChecked = true;
    size_t frames = 0;
  } during;
  bool asked = false;
  DuringNextPoll([&] {
    asked = true;
    auto* box = Get<QCheckBox>("Check_PLL4_15");
    auto* idle = Get<QPushButton>("Cmd_Strobe_1");
    during.editable = box->isEnabled();
    during.clickable = idle->isEnabled();
    during.menu = Action("mOpen")->isEnabled();
    during.busyCursor = QApplication::overrideCursor() != nullptr;
    during.frames = BoardFrames().size();
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(idle, Qt::LeftButton);
    during.panelChecked = panel.Get("Check_PLL4_15").checked;
  });
  QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
  EXPECT_TRUE(during.editable);
  EXPECT_TRUE(during.clickable);
  EXPECT_TRUE(during.menu);
  EXPECT_FALSE(during.busyCursor);
  EXPECT_FALSE(during.panelChecked);  // kept for the poll's end

  std::vector<std::string> frames;
  auto idle = frames.end();
  QTRY_VERIFY_WITH_TIMEOUT(
      (frames = BoardFrames(),
       idle = std::find(frames.begin() + static_cast<std::ptrdiff_t>(during.frames), frames.end(),
                        "$WS01\r"),
       idle != frames.end()),
      10000);
  // The poll read on to its last register (PB0F, through the Page B window) first.
  EXPECT_EQ(*(idle - 1), "$RC09\r");
  // No other poll began before the command. The poll in progress may not have had its
  // first frame (register 00) on the board yet when the probe counted.
  auto after = frames.begin() + static_cast<std::ptrdiff_t>(during.frames);
  if (after != idle && *after == "$RC00\r") ++after;
  EXPECT_EQ(std::count(after, idle, "$RC00\r"), 0);
  EXPECT_TRUE(panel.Get("Check_PLL4_15").checked);
  EXPECT_EQ(panel.image.MainReg[4], 0x8620);
  EXPECT_EQ(panel.Status(), "Strobe command Completed");
  EXPECT_EQ(Text("StatusBar1_Panel1"), "Strobe command Completed");
  EXPECT_EQ(panel.Log(), " > Strobe Command...\r\n ... Ok\r\n");
  EXPECT_EQ(Get<QPlainTextEdit>("Text_list")->toPlainText().toStdString(),
            " > Strobe Command...\n ... Ok\n");
  EXPECT_TRUE(Dock()->Watching());
}

TEST_F(WatchTest, StopDuringAPollEndsItAtOnce) {
  Start();
  Watch();
  QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 1, 10000);
  const int shown = Readings();
  bool watchingAfterClick = true;
  size_t framesAtStop = 0;
  DuringNextPoll([&] {
    framesAtStop = BoardFrames().size();
    Click("Cmd_Watch");
    watchingAfterClick = Dock()->Watching();
  });
  QTRY_VERIFY_WITH_TIMEOUT(framesAtStop > 0, 10000);
  EXPECT_FALSE(watchingAfterClick);
  QTest::qWait(400);
  // At most the read of the register the poll was at when the stop came.
  EXPECT_LE(BoardFrames().size(), framesAtStop + 1);
  EXPECT_EQ(Readings(), shown);
  EXPECT_FALSE(Get<QPushButton>("Cmd_Watch")->isChecked());
  EXPECT_EQ(Text("Lbl_WatchNote"), "");
  EXPECT_FALSE(window->operations().Busy());
}

TEST_F(WatchTest, LostBoardEndsTheWatchWithItsMessage) {
  // The scan, one full reading, then the pty closes in the second.
  Start({.disconnectAfter = 2 + 38 + 5});
  Watch();
  QTRY_VERIFY_WITH_TIMEOUT(!Dock()->Watching(), 20000);
  EXPECT_EQ(Text("Lbl_WatchNote"), "Watching stopped: the board is lost");
  EXPECT_EQ(Text("StatusBar1_Connection"), "Board lost: " + server->SlavePath());
  EXPECT_EQ(Text("StatusBar1_Panel1"), "The board on " + server->SlavePath() + " is lost");
  EXPECT_FALSE(window->operations().Busy());
}

TEST_F(WatchTest, CaptionNamesTheBoardAfterItsOwnText) {
  Open({{{"/dev/rfreg-none", ""}}, &OpenQtSerialLink});
  EXPECT_EQ(Caption(), "Korvath_20210413");
  window.reset();
  Start();
  EXPECT_EQ(Caption(), "Korvath_20210413 \u2014 " + server->SlavePath());
  panel.SetLabel("caption", "Korvath_20210413[ plan.cfg ]");
  EXPECT_EQ(Caption(), "Korvath_20210413[ plan.cfg ] \u2014 " + server->SlavePath());
  // The unsaved mark stays where it was, right after the caption's own text.
  EXPECT_TRUE(window->windowTitle().startsWith("Korvath_20210413[ plan.cfg ][*]"));
}

// The docks open in the window beside the lists, as tabs of one place; where the user
// puts them is where they come back.
TEST_F(WatchTest, DocksOpenDockedAndComeBackWhereTheyWere) {
  Open();
  const QStringList docks = {"Dock_ChipStatus", "Dock_CalHistory", "dockLinkMonitor"};
  for (const char* show : {"mChipStatus", "mCalHistory", "mLinkMonitor"}) Action(show)->trigger();
  QApplication::processEvents();
  for (const QString& name : docks) {
    SCOPED_TRACE(name.toStdString());
    auto* dock = Get<QDockWidget>(name);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetMovable);
  }
  EXPECT_EQ(window->tabifiedDockWidgets(Get<QDockWidget>("Dock_ChipStatus")).size(), 2);
  // Beside the lists the status plot stands under its table; floating, beside it.
  Get<QDockWidget>("Dock_ChipStatus")->raise();
  QApplication::processEvents();
  QWidget* table = Widget("Table_Status");
  QWidget* plot = Widget("ChartView_Status");
  EXPECT_GT(plot->y(), table->y());
  Get<QDockWidget>("Dock_ChipStatus")->setFloating(true);
  QApplication::processEvents();
  EXPECT_GT(plot->x(), table->x());
  EXPECT_EQ(plot->y(), table->y());
  Get<QDockWidget>("Dock_ChipStatus")->setFloating(false);

  // One floated away, one docked on the other side, one closed: as the next start finds them.
  Get<QDockWidget>("Dock_CalHistory")->setFloating(true);
  window->addDockWidget(Qt::RightDockWidgetArea, Get<QDockWidget>("dockLinkMonitor"));
  Get<QDockWidget>("Dock_ChipStatus")->close();
  QApplication::processEvents();
  ASSERT_TRUE(window->close());
  window = std::make_unique<ui::MainWindow>(document, ui::PortSetup{});
  window->show();
  QApplication::processEvents();
  EXPECT_FALSE(Get<QDockWidget>("Dock_ChipStatus")->isVisible());
  EXPECT_TRUE(Get<QDockWidget>("Dock_CalHistory")->isVisible());
  EXPECT_TRUE(Get<QDockWidget>("Dock_CalHistory")->isFloating());
  EXPECT_TRUE(Get<QDockWidget>("dockLinkMonitor")->isVisible());
  EXPECT_EQ(window->dockWidgetArea(Get<QDockWidget>("dockLinkMonitor")), Qt::RightDockWidgetArea);
  // Docked again by the user, it goes back among the window's docks.
  Get<QDockWidget>("Dock_CalHistory")->setFloating(false);
  EXPECT_FALSE(Get<QDockWidget>("Dock_CalHistory")->isFloating());
  EXPECT_NE(window->dockWidgetArea(Get<QDockWidget>("Dock_CalHistory")), Qt::NoDockWidgetArea);
}

// Off, the log box shows the log's text exactly; on, each line has its time of day in
// front, and the log's own text stays as it was.
TEST_F(WatchTest, LogShowsTimesOfDayWhenAsked) {
  Open();
  auto* times = Get<QCheckBox>("Check_LogTimes");
  auto* log = Get<QPlainTextEdit>("Text_list");
  EXPECT_FALSE(times->isChecked());
  const QTime before = QTime::currentTime();
  panel.SetLogText(" > Reset RF...\r\n ... Ok\r\n");
  const QTime after = QTime::currentTime();
  EXPECT_EQ(log->toPlainText().toStdString(), " > Reset RF...\n ... Ok\n");

  QTest::mouseClick(times, Qt::LeftButton);
  ASSERT_TRUE(times->isChecked());
  const QString shown = log->toPlainText();
  const QRegularExpression form(
      "^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)  > Reset RF...\\n\\1  ... Ok\\n$");
  const QRegularExpressionMatch match = form.match(shown);
  ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
  const QTime stamped = QTime::fromString(match.captured(1), "HH:mm:ss.zzz");
  EXPECT_GE(stamped, before.addMSecs(-1));
  EXPECT_LE(stamped, after.addMSecs(1));
  EXPECT_EQ(panel.Log(), " > Reset RF...\r\n ... Ok\r\n");

  // Remembered for the next start.
  window.reset();
  window = std::make_unique<ui::MainWindow>(document, ui::PortSetup{});
  window->show();
  EXPECT_TRUE(Get<QCheckBox>("Check_LogTimes")->isChecked());
  Click("Check_LogTimes");
  EXPECT_EQ(Get<QPlainTextEdit>("Text_list")->toPlainText().toStdString(),
            " > Reset RF...\n ... Ok\n");
  EXPECT_FALSE(QSettings().value("window/logTimes").toBool());
}

TEST_F(WatchTest, MonitorShowsTimesOfDayAndFailedExchangesOnly) {
  Start({.faults = {{sim::Fault::Nak, "WS", 2, 0}}});
  Action("mLinkMonitor")->trigger();
  auto* table = Get<QTableView>("Table_Monitor");
  auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
  auto* model = static_cast<ui::LinkMonitorModel*>(proxy->sourceModel());
  Click("Cmd_MonitorClear");
  Click("Cmd_Strobe_1");
  Click("Cmd_Strobe_3");  // refused by the board
  Click("Cmd_Strobe_1");
  model->Flush();
  ASSERT_EQ(proxy->rowCount(), 3);
  auto cell = [&](int row, int column) {
    return proxy->index(row, column).data().toString().toStdString();
  };
  EXPECT_EQ(proxy->headerData(0, Qt::Horizontal).toString().toStdString(), "Time (ms)");
  EXPECT_TRUE(
      QRegularExpression("^\\d+\\.\\d$").match(QString::fromStdString(cell(0, 0))).hasMatch())
      << cell(0, 0);

  Click("Check_LogTimes");
  EXPECT_EQ(proxy->headerData(0, Qt::Horizontal).toString().toStdString(), "Time of day");
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$")
                    .match(QString::fromStdString(cell(row, 0)))
                    .hasMatch())
        << cell(row, 0);
  }

  Click("Check_MonitorFailed");
  ASSERT_EQ(proxy->rowCount(), 1);
  EXPECT_EQ(cell(0, 1) + " | " + cell(0, 2) + " | " + cell(0, 5), "WS | $WS03\\x0D | NAK");
  auto* filter = Get<QComboBox>("Combo_MonitorFilter");
  filter->setCurrentText("WC");
  EXPECT_EQ(proxy->rowCount(), 0);
  filter->setCurrentIndex(0);
  EXPECT_EQ(proxy->rowCount(), 1);

  // Both boxes are remembered.
  window.reset();
  window = std::make_unique<ui::MainWindow>(document, ui::PortSetup{});
  EXPECT_TRUE(Get<QCheckBox>("Check_MonitorFailed")->isChecked());
  EXPECT_TRUE(Get<QCheckBox>("Check_LogTimes")->isChecked());
}

}  // namespace
}  // namespace rfreg::uitest
