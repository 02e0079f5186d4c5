// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/link_monitor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "export/exports.h"
#include "link/protocol.h"
#include "model/host.h"
#include "ui/dock_places.h"
#include "ui/link_monitor_model.h"

namespace rfreg::ui {
namespace {

// QSettings key for the "Failed only" box. It is read when the dock is built and written on every
// toggle.
constexpr char kFailedOnlyKey[] = "monitor/failedOnly";

// The command letters of every frame the board knows.
constexpr std::array kCommandLetters{"T",  "D",  "S",  "WS", "WC", "RC", "WB", "RB",
                                     "RI", "RH", "WI", "WH", "F",  "WF", "RF"};

// Asks the host for a save path. A cancelled dialog writes nothing, and a failed write is shown as
// a critical message carrying the writer's error text.
void SaveTrace(const LinkMonitorModel& model, Host& host) {
  FileDialogRequest request;
  request.save = true;
  request.title = "Save as";
  request.filter = "Trace Files(*.trace)|*.trace|All Files(*.*)|*.*";
  const std::optional<std::string> path = host.FileDialog(request);
  if (!path) return;
  std::string error;
  // TraceText covers every recorded row, including rows held back by a pause.
  if (!WriteFileAtomically(*path, model.TraceText(), &error)) {
    host.MessageBox(error, "Link monitor", MsgIcon::Critical, MsgButtons::Ok);
  }
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

QAction* AddLinkMonitor(QMainWindow& window, BoardProtocol& protocol, Host& host) {
  auto* dock = new QDockWidget("Link monitor", &window);
  dock->setObjectName("dockLinkMonitor");
  auto* model = new LinkMonitorModel(dock);
  // The trace callback only queues the bytes in the model, and decoding waits for the model's
  // timer. The model is parented to the dock, which owns it.
  protocol.SetTrace([model](TraceDirection d, const Bytes& bytes) { model->Record(d, bytes); });

  auto* body = new QWidget(dock);
  auto* pause = Button("Pause", "Cmd_MonitorPause", body);
  pause->setCheckable(true);
  auto* clear = Button("Clear", "Cmd_MonitorClear", body);
  auto* save = Button("Save as\u2026", "Cmd_MonitorSave", body);
  auto* filter = new QComboBox(body);
  filter->setObjectName("Combo_MonitorFilter");
  filter->addItem("All commands");
  for (const char* letters : kCommandLetters) filter->addItem(letters);
  auto* failedOnly = new QCheckBox("Failed only", body);
  failedOnly->setObjectName("Check_MonitorFailed");
  failedOnly->setToolTip("Only exchanges that the board did not answer as it should");

  // The table reads the proxy rather than the model, so the command and failed-only filters never
  // touch the stored rows.
  auto* proxy = new LinkMonitorFilter(dock);
  proxy->setSourceModel(model);
  auto* table = new QTableView(body);
  table->setObjectName("Table_Monitor");
  table->setModel(proxy);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->horizontalHeader()->setStretchLastSection(true);
  // One width per column, in the order of LinkMonitorModel::Column. The last column stretches in
  // any case.
  const std::array<int, LinkMonitorModel::ColumnCount> widths{70, 70, 170, 130, 300, 70};
  for (int c = 0; c < LinkMonitorModel::ColumnCount; ++c) {
    table->setColumnWidth(c, widths[static_cast<size_t>(c)]);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause);
  buttons->addWidget(clear);
  buttons->addWidget(filter);
  buttons->addWidget(failedOnly);
  buttons->addStretch(1);
  buttons->addWidget(save);
  auto* layout = new QVBoxLayout(body);
  layout->addLayout(buttons);
  layout->addWidget(table);
  dock->setWidget(body);

  QObject::connect(pause, &QPushButton::toggled, dock, [model](bool on) { model->SetPaused(on); });
  QObject::connect(clear, &QPushButton::clicked, dock, [model] { model->Clear(); });
  QObject::connect(save, &QPushButton::clicked, dock, [model, &host] { SaveTrace(*model, host); });
  // Index 0 is "All commands" and clears the command filter with an empty string. Any other index
  // passes its letters, such as "WC".
  QObject::connect(filter, &QComboBox::currentIndexChanged, dock, [proxy, filter](int i) {
    proxy->SetCommand(i == 0 ? QString() : filter->currentText());
  });
  QObject::connect(failedOnly, &QCheckBox::toggled, dock, [proxy](bool on) {
    proxy->SetFailedOnly(on);
    QSettings().setValue(kFailedOnlyKey, on);
  });
  // This runs after the connection, so a box left ticked last time triggers the toggled handler
  // and the proxy starts filtered. An unchanged false emits nothing, which matches the proxy's
  // default.
  failedOnly->setChecked(QSettings().value(kFailedOnlyKey, false).toBool());
  // The times of day follow the window's check box beside the log, when it has one.
  if (auto* times = window.findChild<QCheckBox*>("Check_LogTimes")) {
    QObject::connect(times, &QCheckBox::toggled, model, &LinkMonitorModel::SetWallClock);
    // Applied once here, because the toggled signal only reports later changes.
    model->SetWallClock(times->isChecked());
  }
  // New rows keep the view at the bottom when it was there.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, table, [table] {
    QScrollBar* bar = table->verticalScrollBar();
    // The one-step slack counts a bar within a step of its maximum as at the bottom. A user who
    // has scrolled up is left where they are.
    if (bar->value() >= bar->maximum() - 1) table->scrollToBottom();
  });

  PlaceDock(window, *dock);
  // The dock's own show/hide action is returned, named so that the window can find it.
  QAction* toggle = dock->toggleViewAction();
  toggle->setObjectName("mLinkMonitor");
  return toggle;
}

}  // namespace rfreg::ui
