// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_dock.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "ops/operations.h"

namespace rfreg::ui {
namespace {

// The order matches both the header labels and the `texts` array in ShowReading; kColumns is their
// count and sizes both.
enum Column { kPlot, kRegister, kField, kDecimal, kBinary, kColumns };
// At the default 500 ms interval, 1200 points hold ten minutes (1200 × 0.5 s = 600 s); at the 50
// ms minimum, they hold one minute.
constexpr int kKeptPoints = 1200;  // per plotted field
constexpr double kShownSeconds = 60;
const QColor kChanged(255, 226, 140);

// Register "0C" and label "ADC[7:0]" give "0C ADC[7:0]", the form `ticked_` holds and the Plot
// cell keeps in its UserRole data.
std::string Key(const StatusValue& v) {
  return v.registerId + " " + v.label;
}

}  // namespace

StatusDock::StatusDock(Operations& ops, QWidget* parent)
    : QDockWidget("Chip status", parent), ops_(ops) {
  setObjectName("Dock_ChipStatus");
  auto* body = new QWidget(this);
  auto* read = new QPushButton("Read status", body);
  read->setObjectName("Cmd_ReadStatus");
  watch_ = new QPushButton("Watch", body);
  watch_->setObjectName("Cmd_Watch");
  watch_->setCheckable(true);
  auto* every = new QLabel("every", body);
  interval_ = new QSpinBox(body);
  interval_->setObjectName("Text_WatchMs");
  // A fixed C locale keeps the number's text the same whatever the user's locale is.
  interval_->setLocale(QLocale::c());
  interval_->setRange(50, 60000);
  interval_->setSingleStep(100);
  interval_->setValue(500);
  interval_->setSuffix(" ms");
  note_ = new QLabel(body);
  note_->setObjectName("Lbl_WatchNote");

  table_ = new QTableWidget(0, kColumns, body);
  table_->setObjectName("Table_Status");
  table_->setHorizontalHeaderLabels({"Plot", "Register", "Field", "Decimal", "Binary"});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sized once per reading (ShowReading): sizing to contents on every cell's change
  // measured all rows again for each of them, seconds a reading while the dock showed.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->setMinimumWidth(440);  // every column, the binary digits included

  chart_ = new QChart();
  chart_->setObjectName("Chart_Status");
  time_ = new QValueAxis(chart_);
  time_->setTitleText("s");
  time_->setLabelFormat("%.0f");
  value_ = new QValueAxis(chart_);
  value_->setLabelFormat("%.0f");
  chart_->addAxis(time_, Qt::AlignBottom);
  chart_->addAxis(value_, Qt::AlignLeft);
  // Before any reading, the time axis already shows a full window of 0 to 60 s.
  time_->setRange(0, kShownSeconds);
  auto* view = new QChartView(chart_, body);
  view->setObjectName("ChartView_Status");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 260);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(read);
  buttons->addWidget(watch_);
  buttons->addWidget(every);
  buttons->addWidget(interval_);
  buttons->addStretch(1);
  tableAndPlot_ = new QHBoxLayout;
  tableAndPlot_->addWidget(table_, 0);
  tableAndPlot_->addWidget(view, 1);
  auto* layout = new QVBoxLayout(body);
  layout->addLayout(buttons);
  layout->addWidget(note_);
  layout->addLayout(tableAndPlot_, 1);
  setWidget(body);

  // Docking, floating and showing can each change the dock's place, so each of them re-runs
  // Arrange.
  connect(this, &QDockWidget::topLevelChanged, this, [this] { Arrange(); });
  connect(this, &QDockWidget::dockLocationChanged, this, [this] { Arrange(); });
  connect(this, &QDockWidget::visibilityChanged, this, [this] { Arrange(); });

  // With a single-shot timer, Tick starts the next interval only after a reading ends, so readings
  // never overlap, however long one takes.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  connect(read, &QPushButton::clicked, this, [this] { ReadOnce(); });
  // StartWatch and StopWatch call setChecked themselves, which emits toggled again; the
  // `watching_` checks stop that second call from starting or stopping a second time.
  connect(watch_, &QPushButton::toggled, this, [this](bool on) {
    if (on && !watching_) StartWatch();
    if (!on && watching_) StopWatch("");
  });
  // itemChanged fires for every cell, but only a check change in the Plot column updates
  // `ticked_`; ShowReading blocks these signals while it refreshes.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() != kPlot) return;
    const std::string key = item->data(Qt::UserRole).toString().toStdString();
    if (item->checkState() == Qt::Checked) {
      ticked_.insert(key);
    } else {
      ticked_.erase(key);
    }
  });
}

void StatusDock::Arrange() {
  // Without a QMainWindow parent, or while floating, the dock counts as not docked, so table and
  // plot sit side by side.
  auto* window = qobject_cast<QMainWindow*>(parentWidget());
  const Qt::DockWidgetArea area =
      window == nullptr || isFloating() ? Qt::NoDockWidgetArea : window->dockWidgetArea(this);
  const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
  tableAndPlot_->setDirection(side ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The whole set is replaced, so a row whose key is missing gets unchecked. A series for a field
// that is no longer ticked is dropped at the next plotted reading.
void StatusDock::SetTicked(const std::set<std::string>& fields) {
  ticked_ = fields;
  for (int row = 0; row < table_->rowCount(); ++row) {
    // Rows come only from ShowReading, which creates every cell, so each row has a Plot item here.
    QTableWidgetItem* item = table_->item(row, kPlot);
    const bool on = ticked_.count(item->data(Qt::UserRole).toString().toStdString()) > 0;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

void StatusDock::ReadOnce() {
  // A click queued behind a running operation is refused, as the window's buttons are;
  // one during a poll of the watch waits for its end.
  if (!ops_.Gate().Allows(CommandOf(CommandId::ReadStatus))) return;
  // True means the read was queued to run again when the poll ends, so it returns here.
  if (ops_.AfterPoll([this] { ReadOnce(); })) return;
  const StatusReading reading = ops_.ReadStatus();
  // A failed read leaves the table and `previous_` as they were.
  if (!reading.ok) return;
  ShowReading(reading);
  // Stored only after showing, so the next reading is coloured against the one shown last.
  previous_ = reading;
}

void StatusDock::ShowReading(const StatusReading& reading) {
  const std::vector<bool> changed = ChangedSince(previous_, reading);
  // With signals blocked, the setCheckState calls below do not reach the itemChanged handler, so a
  // refresh never rewrites `ticked_`.
  const QSignalBlocker block(table_);
  // Growing or shrinking the row count keeps the cells that remain, and the loop reuses them.
  table_->setRowCount(static_cast<int>(reading.values.size()));
  for (size_t i = 0; i < reading.values.size(); ++i) {
    const StatusValue& v = reading.values[i];
    const int row = static_cast<int>(i);
    const QString texts[kColumns] = {"", QString::fromStdString(v.registerId),
                                     QString::fromStdString(v.label), QString::number(v.value),
                                     QString::fromStdString(v.bits)};
    for (int column = 0; column < kColumns; ++column) {
      QTableWidgetItem* item = table_->item(row, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(row, column, item);
      }
      item->setText(texts[column]);
      item->setBackground(changed[i] ? QBrush(kChanged) : QBrush());
    }
    QTableWidgetItem* plot = table_->item(row, kPlot);
    const std::string key = Key(v);
    // The Plot cell can be checked but not selected or edited; its text stays empty.
    plot->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    plot->setData(Qt::UserRole, QString::fromStdString(key));
    plot->setCheckState(ticked_.count(key) > 0 ? Qt::Checked : Qt::Unchecked);
  }
  table_->resizeColumnsToContents();
}

void StatusDock::Plot(const StatusReading& reading) {
  // Seconds since StartWatch, measured from the reading's own timestamp rather than from the time
  // of drawing.
  const double t = std::chrono::duration<double>(reading.at - watchStart_).count();
  for (const StatusValue& v : reading.values) {
    const std::string key = Key(v);
    auto found = series_.find(key);
    // Unticking deletes the field's series and all its history; ticking it again starts a new line
    // from that point.
    if (ticked_.count(key) == 0) {
      if (found != series_.end()) {
        chart_->removeSeries(found->second);
        delete found->second;
        series_.erase(found);
      }
      continue;
    }
    if (found == series_.end()) {
      auto* series = new QLineSeries(chart_);
      series->setName(QString::fromStdString(key));
      chart_->addSeries(series);
      series->attachAxis(time_);
      series->attachAxis(value_);
      found = series_.emplace(key, series).first;
    }
    QLineSeries* series = found->second;
    series->append(t, static_cast<double>(v.value));
    // Drops the oldest points so each series holds at most kKeptPoints.
    if (series->count() > kKeptPoints) series->removePoints(0, series->count() - kKeptPoints);
  }
  // The last minute, and every plotted value in it with a margin.
  const double from = std::max(0.0, t - kShownSeconds);
  time_->setRange(from, std::max(kShownSeconds, t));
  // low and high start inverted: when no plotted point falls inside the window, low stays above
  // high and the value axis keeps its old range.
  double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
  for (const auto& [key, series] : series_) {
    for (const QPointF& p : series->points()) {
      if (p.x() < from) continue;
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  }
  if (low <= high) {
    // The margin is a tenth of the spread but at least 2: points from 100 to 200 give 90 to 210, a
    // flat 5 gives 3 to 7, and the bottom never goes below 0.
    const double margin = std::max(2.0, (high - low) * 0.1);
    value_->setRange(std::max(0.0, low - margin), high + margin);
  }
}

void StatusDock::StartWatch() {
  watching_ = true;
  watch_->setChecked(true);
  note_->clear();
  // Each watch starts with an empty plot, because its times count from a new `watchStart_`.
  for (auto& [key, series] : series_) {
    chart_->removeSeries(series);
    delete series;
  }
  series_.clear();
  watchStart_ = std::chrono::steady_clock::now();
  // The first reading is taken at once rather than after one interval.
  Tick();
}

void StatusDock::StopWatch(const QString& why) {
  watching_ = false;
  timer_.stop();
  // A reading under way ends after the register it is at.
  if (ops_.Gate().Polling()) ops_.StopPoll();
  watch_->setChecked(false);
  // An empty `why` clears the note.
  note_->setText(why);
}

void StatusDock::Tick() {
  // A timeout that was already queued when watching stopped does nothing.
  if (!watching_) return;
  // Another operation runs: this reading waits for the next turn. Each reading is a
  // short poll: the window stays usable, and what the user asks for meanwhile runs
  // as soon as it ends.
  if (!ops_.Busy()) {
    const StatusReading reading = ops_.PollStatus();
    // Stopped while it read (or by what ran at its end): the reading is not shown;
    // one cut short by a stop is not shown either when watching started again.
    if (!watching_) return;
    // A reading cut short by StopPoll is not an error. It is neither shown nor does it end the
    // watch, and the next tick reads again.
    if (!reading.ok && !reading.stopped) {
      StopWatch(QString::fromStdString(WatchStopText(reading)));
      return;
    }
    if (reading.ok) {
      ShowReading(reading);
      Plot(reading);
      previous_ = reading;
    }
  }
  // The user may have stopped watching while the reading waited for the board.
  if (watching_) timer_.start(interval_->value());
}

}  // namespace rfreg::ui
