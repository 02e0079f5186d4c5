// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calibration_docks.h"

#include <QChart>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "export/exports.h"
#include "ops/operations.h"

namespace rfreg::ui {
namespace {

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// A frequency box that takes a decimal comma for its point, as the calculator does.
class FrequencySpinBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;
  // The edit is made in the input itself, so a typed "433,92" shows as "433.92" before the base
  // class checks it under the C locale.
  QValidator::State validate(QString& input, int& pos) const override {
    input.replace(',', '.');
    return QDoubleSpinBox::validate(input, pos);
  }
  double valueFromText(const QString& text) const override {
    // The text is copied before the comma is replaced, because the parameter is const.
    return QDoubleSpinBox::valueFromText(QString(text).replace(',', '.'));
  }
};

QDoubleSpinBox* FrequencyBox(QWidget* parent, const char* name, double value) {
  auto* box = new FrequencySpinBox(parent);
  box->setObjectName(name);
  // Under the C locale the box always writes a point. The subclass maps a comma onto it.
  box->setLocale(QLocale::c());  // numbers as the rest of the program writes them
  box->setDecimals(3);
  // The values run from 0 to 10000 MHz with three decimals, so the finest step is 1 kHz.
  box->setRange(0, 10000);
  box->setValue(value);
  box->setSuffix(" MHz");
  return box;
}

}  // namespace

// Refresh fills exactly these 11 columns for each row: time, RF, the readings, then outcome.
// ReadingTexts must therefore give the eight readings that sit between RF and Outcome.
HistoryDock::HistoryDock(Operations& ops, QWidget* parent)
    : QDockWidget("Calibration history", parent), ops_(ops) {
  setObjectName("Dock_CalHistory");
  auto* body = new QWidget(this);
  table_ = new QTableWidget(0, 11, body);
  table_->setObjectName("Table_CalHistory");
  table_->setHorizontalHeaderLabels(
      {"Time", "RF (MHz)", "FB", "FBCF", "VCB", "VCCF", "VB", "VBCF", "RLM", "RHM", "Outcome"});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Docked beside the lists it scrolls rather than widening the window by all of it.
  table_->setMinimumWidth(360);
  auto* exportCsv = new QPushButton("Export CSV...", body);
  exportCsv->setObjectName("Cmd_ExportCsv");
  auto* clear = new QPushButton("Clear", body);
  clear->setObjectName("Cmd_ClearHistory");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(exportCsv);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(body);
  layout->addLayout(buttons);
  layout->addWidget(table_, 1);
  setWidget(body);

  // This only clears the session's history. The lambda itself does not touch the table.
  connect(clear, &QPushButton::clicked, this, [this] { ops_.History().Clear(); });
  connect(exportCsv, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, "Export CSV", "calibration.csv", "CSV Files(*.csv)");
    // An empty path means the file dialog was cancelled, so nothing is written and no warning is
    // shown.
    if (path.isEmpty()) return;
    QString error;
    if (!ExportCsv(path, &error)) QMessageBox::warning(this, "Export CSV", error);
  });
  // The listener captures this, which is why the destructor removes it.
  ops_.History().SetListener([this] { Refresh(); });
  Refresh();
}

HistoryDock::~HistoryDock() {
  // Without this, a later change to the history would call Refresh on a dock that is already gone.
  ops_.History().SetListener(nullptr);
}

bool HistoryDock::ExportCsv(const QString& path, QString* error) const {
  // Written whole or not at all: a failed export leaves an earlier file as it was.
  std::string reason;
  // HistoryCsv turns the records into text, and WriteFileAtomically reports failure through
  // reason.
  if (WriteFileAtomically(path.toStdString(), HistoryCsv(ops_.History().Records()), &reason)) {
    return true;
  }
  if (error != nullptr) *error = QString::fromStdString(reason);
  return false;
}

// Each call rebuilds every row from the records, replacing the old items, so the table always
// matches the history exactly.
void HistoryDock::Refresh() {
  const auto& records = ops_.History().Records();
  // Setting the row count first drops rows for records that have gone, or adds empty rows for new
  // ones.
  table_->setRowCount(static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const CalibrationRecord& r = records[i];
    QStringList cells{Text(LocalTimeText(r.time)), Text(FrequencyText(r.rfMhz))};
    for (const std::string& reading : ReadingTexts(r)) cells << Text(reading);
    cells << Text(OutcomeText(r.outcome));
    for (int column = 0; column < 11; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // A run that is not ok is shown in red across its whole row.
      if (!r.ok()) item->setForeground(Qt::red);
      table_->setItem(static_cast<int>(i), column, item);
    }
  }
  // The view scrolls to the bottom so the newest run stays in sight.
  if (!records.empty()) table_->scrollToBottom();
}

SweepDialog::SweepDialog(Operations& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  setObjectName("Form_Sweep");
  setWindowTitle("Calibration sweep");
  // The defaults are 400 to 520 MHz in 5 MHz steps, until SetRange or the user changes them.
  from_ = FrequencyBox(this, "Text_SweepFrom", 400);
  to_ = FrequencyBox(this, "Text_SweepTo", 520);
  step_ = FrequencyBox(this, "Text_SweepStep", 5);
  start_ = new QPushButton("Start", this);
  start_->setObjectName("Cmd_SweepStart");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Cmd_SweepCancel");
  cancel_->setEnabled(false);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("Progress_Sweep");
  bar_->setValue(0);
  note_ = new QLabel(this);
  note_->setObjectName("Lbl_SweepNote");

  chart_ = new QChart();
  chart_->setObjectName("Chart_Sweep");
  frequency_ = new QValueAxis(chart_);
  frequency_->setTitleText("RF frequency (MHz)");
  frequency_->setLabelFormat("%.0f");
  value_ = new QValueAxis(chart_);
  value_->setLabelFormat("%.0f");
  value_->setRange(0, 16);  // FB, VCB: 4 bits; VB: 3 bits
  chart_->addAxis(frequency_, Qt::AlignBottom);
  chart_->addAxis(value_, Qt::AlignLeft);
  // AddPoint writes by index, so this order matters: 0 to 2 are VB, 3 is VCB and 4 is FB.
  for (const char* name : {"VB", "VB2", "VB3", "VCB", "FB"}) {
    auto* series = new QLineSeries(chart_);
    series->setName(name);
    series->setPointsVisible(true);
    chart_->addSeries(series);
    series->attachAxis(frequency_);
    series->attachAxis(value_);
    series_.push_back(series);
  }
  auto* view = new QChartView(chart_, this);
  view->setObjectName("ChartView_Sweep");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(560, 320);

  auto* range = new QFormLayout;
  range->addRow("From", from_);
  range->addRow("To", to_);
  range->addRow("Step", step_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  buttons->addWidget(bar_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(range);
  layout->addLayout(buttons);
  layout->addWidget(note_);
  layout->addWidget(view, 1);

  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
}

void SweepDialog::SetRange(double from, double to, double step) {
  from_->setValue(from);
  to_->setValue(to);
  step_->setValue(step);
}

void SweepDialog::Start() {
  // When the gate refuses the Sweep command, Start returns and nothing changes.
  if (!ops_.Gate().Allows(CommandOf(CommandId::Sweep))) return;
  // When AfterPoll takes the lambda, Start runs again later through it and this call ends here.
  if (ops_.AfterPoll([this] { Start(); })) return;
  std::string error;
  // A bad range gives no plan, and the reason is shown in the note instead.
  const auto plan = SweepFrequencies(from_->value(), to_->value(), step_->value(), &error);
  if (!plan) {
    note_->setText(Text(error));
    return;
  }
  for (QLineSeries* s : series_) s->clear();
  // The max keeps the axis at least 1 MHz wide. A plan of just 433 MHz gets an axis from 433 to
  // 434.
  frequency_->setRange(plan->front(), std::max(plan->back(), plan->front() + 1));
  note_->clear();
  // This is reset before each run, so a cancel from an earlier sweep does not stop the new one.
  cancelled_ = false;
  start_->setEnabled(false);
  cancel_->setEnabled(true);
  // The call blocks until the sweep ends. It reports to this dialog through Progress and polls
  // Cancelled.
  const auto runs = ops_.CalibrationSweep(*plan, *this);
  start_->setEnabled(true);
  cancel_->setEnabled(false);
  int failed = 0;
  for (const CalibrationRecord& r : runs) failed += r.ok() ? 0 : 1;
  // The summary reads like "12 of 25 frequencies calibrated, cancelled, 2 failed". The runs are
  // counted against the planned frequencies.
  QString summary = QString::number(runs.size()) + " of " + QString::number(plan->size()) +
                    " frequencies calibrated";
  if (cancelled_) summary += ", cancelled";
  if (failed > 0) summary += ", " + QString::number(failed) + " failed";
  note_->setText(summary);
}

// The bar takes its range from each call. Each completed run is plotted from the latest history
// record; a call with done 0 plots nothing.
void SweepDialog::Progress(int done, int total) {
  bar_->setRange(0, total);
  bar_->setValue(done);
  if (done > 0) AddPoint(ops_.History().Records().back());
}

bool SweepDialog::Cancelled() {
  return cancelled_;
}

void SweepDialog::AddPoint(const CalibrationRecord& r) {
  // A run with no result adds no point, so that frequency is simply missing from the plot.
  if (r.outcome == CalOutcome::NoResult) return;
  // At most the first three VB values are plotted, and fewer when the record has fewer.
  for (size_t k = 0; k < r.vb.size() && k < 3; ++k) series_[k]->append(r.rfMhz, r.vb[k]);
  series_[3]->append(r.rfMhz, r.vcb);
  series_[4]->append(r.rfMhz, r.fb);
}

}  // namespace rfreg::ui
