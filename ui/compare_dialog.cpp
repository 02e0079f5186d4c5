// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/compare_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "compare/compare.h"

namespace rfreg::ui {

// `file` is moved into file_ and kept for every later comparison; nothing of it reaches the Panel
// until a take.
CompareDialog::CompareDialog(Panel& panel, Snapshot file, const QString& fileName, QWidget* parent)
    : QDialog(parent), panel_(panel), file_(std::move(file)), fileName_(fileName) {
  setObjectName("CompareDialog");
  setWindowTitle("Compare with " + fileName_);
  summary_ = new QLabel(this);
  summary_->setObjectName("compareSummary");
  // The five columns take, in order, the five strings of each DifferenceRow (reg, field, bits, a,
  // b).
  table_ = new QTableWidget(0, 5, this);
  table_->setObjectName("compareTable");
  table_->setHorizontalHeaderLabels({"Register", "Field", "Bits", "Current", "File"});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setMinimumSize(620, 320);

  take_ = new QPushButton("Take file's value", this);
  take_->setObjectName("compareTake");
  takeAll_ = new QPushButton("Take all", this);
  takeAll_->setObjectName("compareTakeAll");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(take_, QDialogButtonBox::ActionRole);
  buttons->addButton(takeAll_, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &CompareDialog::reject);
  connect(take_, &QPushButton::clicked, this, &CompareDialog::TakeSelected);
  connect(takeAll_, &QPushButton::clicked, this, &CompareDialog::TakeAllValues);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &CompareDialog::UpdateButtons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);
  Refresh();
}

// Compares against a fresh snapshot of the live Panel each time, so rows already taken drop out.
// rowControls_ is rebuilt in step with the table rows, which lets a selected row's number index it
// directly.
void CompareDialog::Refresh() {
  const Snapshot current = TakeSnapshot(panel_);
  const std::vector<DifferenceRow> rows = DifferenceRows(Compare(current, file_), current, file_);
  table_->clearContents();
  table_->setRowCount(static_cast<int>(rows.size()));
  rowControls_.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    const DifferenceRow& r = rows[i];
    const int row = static_cast<int>(i);
    int column = 0;
    for (const std::string* text : {&r.reg, &r.field, &r.bits, &r.a, &r.b}) {
      auto* item = new QTableWidgetItem(
          QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())));
      // A register's value follows its fields: it cannot be taken by itself.
      if (r.control < 0) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      table_->setItem(row, column++, item);
    }
    rowControls_.push_back(r.control);
  }
  table_->resizeColumnsToContents();
  // With three rows, for example, the label reads "3 differences from <name>: the current value,
  // then the file's."
  summary_->setText(rows.empty() ? "No differences from " + fileName_ + "."
                                 : QString::number(rows.size()) + " differences from " + fileName_ +
                                       ": the current value, then the file's.");
  UpdateButtons();
}

// take_ is enabled when at least one selected row maps to a control of 0 or more. takeAll_ is
// enabled when any row does. An empty table disables both.
void CompareDialog::UpdateButtons() {
  bool selectable = false;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    selectable = selectable || rowControls_.at(static_cast<size_t>(index.row())) >= 0;
  }
  take_->setEnabled(selectable);
  bool any = false;
  for (int control : rowControls_) any = any || control >= 0;
  takeAll_->setEnabled(any);
}

void CompareDialog::TakeSelected() {
  // Several rows are taken in the order a file load sets them.
  Comparison chosen;
  // selectedRows gives one index per fully selected row, and rows mapped to -1 (register rows) are
  // skipped.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    const int control = rowControls_.at(static_cast<size_t>(index.row()));
    if (control >= 0) chosen.controls.push_back(control);
  }
  std::sort(chosen.controls.begin(), chosen.controls.end());
  TakeAll(panel_, file_, chosen);
  Refresh();
}

// Compares anew instead of reading the table, so the whole current comparison goes to TakeAll;
// Refresh then shows what is still different.
void CompareDialog::TakeAllValues() {
  const Snapshot current = TakeSnapshot(panel_);
  TakeAll(panel_, file_, Compare(current, file_));
  Refresh();
}

}  // namespace rfreg::ui
