// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chip_view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/calibration_docks.h"
#include "ui/dock_places.h"
#include "ui/status_dock.h"

namespace rfreg::ui {
namespace {

// The nested event loop keeps timers, repaints and watch updates running during the pause, which a
// sleep would block.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget& widget, const QDir& dir, const QString& name, QString* error) {
  // Three rounds of events let any pending layout and paint settle before grab() takes the
  // picture.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const QString path = dir.filePath(name + ".png");
  // The file is named after the picture, for example "sweep.png" in dir.
  if (widget.grab().save(path, "PNG")) return true;
  if (error != nullptr) *error = "cannot write " + path;
  return false;
}

}  // namespace

void AddChipViewDocks(QMainWindow& window, Operations& ops) {
  // The window's own View menu when it has one; otherwise one before Help.
  auto* view = window.findChild<QMenu*>("mView");
  if (view == nullptr) {
    view = new QMenu("&View", &window);
    view->setObjectName("mView");
    auto* help = window.findChild<QMenu*>("mHelp");
    // The View menu goes before Help. With no Help menu the action is nullptr, and the menu is
    // added at the end.
    window.menuBar()->insertMenu(help != nullptr ? help->menuAction() : nullptr, view);
  }

  auto* status = new StatusDock(ops, &window);
  PlaceDock(window, *status);
  // The dock's toggle action shows and hides it, and the object name lets callers find it.
  QAction* showStatus = status->toggleViewAction();
  showStatus->setObjectName("mChipStatus");
  view->addAction(showStatus);

  auto* history = new HistoryDock(ops, &window);
  PlaceDock(window, *history);
  QAction* showHistory = history->toggleViewAction();
  showHistory->setObjectName("mCalHistory");
  view->addAction(showHistory);

  // The dialog is made once, hidden and owned by the window. Each menu choice shows or raises that
  // same dialog.
  auto* sweep = new SweepDialog(ops, &window);
  QAction* showSweep = view->addAction("Calibration sweep...");
  showSweep->setObjectName("mSweep");
  QObject::connect(showSweep, &QAction::triggered, sweep, [sweep] {
    sweep->show();
    sweep->raise();
  });
}

bool SaveChipViewScreenshots(QMainWindow& window, const QDir& dir, QString* error) {
  // Auto Scan tells its outcome in a box; nobody is there to press OK.
  QTimer closeBoxes;
  // Every 50 ms, any modal message box is accepted. This only runs while closeBoxes exists, which
  // is until this function returns.
  QObject::connect(&closeBoxes, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  closeBoxes.start(50);
  if (auto* scan = window.findChild<QPushButton*>("Cmd_AutoScan")) scan->click();
  // Receiving: the RSSI moves.
  if (auto* rx = window.findChild<QPushButton*>("Cmd_Strobe_4")) rx->click();

  auto* status = window.findChild<StatusDock*>("Dock_ChipStatus");
  auto* sweep = window.findChild<SweepDialog*>("Form_Sweep");
  // Without both docks there is nothing to picture, and this is not counted as a failure.
  if (status == nullptr || sweep == nullptr) return true;
  // Floating, the table and the plot stand side by side.
  status->setFloating(true);
  status->show();
  status->resize(980, 560);
  // Two status fields are ticked so the plot has lines to draw during the four seconds of
  // watching.
  status->SetTicked({"0C ADC[7:0]", "PA01 RCO[9:0]"});
  status->StartWatch();
  Wait(4000);
  bool ok = Save(*status, dir, "status-watch", error);
  status->StopWatch("");
  status->hide();
  status->setFloating(false);

  sweep->show();
  sweep->resize(760, 520);
  sweep->SetRange(400, 520, 5);
  // Start blocks until the sweep ends, so the picture holds the finished plot.
  sweep->Start();
  // When the status picture has already failed, the sweep is not saved and the first error stays
  // in error.
  ok = ok && Save(*sweep, dir, "sweep", error);
  sweep->hide();
  return ok;
}

}  // namespace rfreg::ui
