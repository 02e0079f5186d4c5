// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/verify_dialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace rfreg::ui {

VerifyDialog::VerifyDialog(const VerifyOutcome& outcome, QWidget* parent) : QDialog(parent) {
  setObjectName("VerifyDialog");
  setWindowTitle("Verify");
  status_ = new QLabel(Q(VerifyStatus(outcome)), this);
  status_->setObjectName("verifyStatus");
  // What was read and what failed, as the log's first line says it.
  status_->setToolTip(Q(ReadAllSummary(outcome.readAll)));
  verdict_ = new QLabel(Q(VerifyVerdict(outcome)), this);
  verdict_->setObjectName("verifyVerdict");
  QFont bold = verdict_->font();
  bold.setBold(true);
  verdict_->setFont(bold);

  // The row list fixes the table's row count; an outcome with no differing registers gives no
  // rows.
  const std::vector<VerifyRow> rows = VerifyTable(outcome);
  table_ = new QTableWidget(static_cast<int>(rows.size()), 4, this);
  table_->setObjectName("verifyTable");
  table_->setHorizontalHeaderLabels({"Register", "Field", "Image", "Chip"});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  for (size_t i = 0; i < rows.size(); ++i) {
    const VerifyRow& r = rows[i];
    int column = 0;
    // The four strings follow the header's column order: register, field, image value and chip
    // value.
    for (const std::string* text : {&r.reg, &r.field, &r.image, &r.chip}) {
      auto* item = new QTableWidgetItem(Q(*text));
      // A register's own line stands out from its fields' lines.
      if (r.field.empty()) item->setFont(bold);
      table_->setItem(static_cast<int>(i), column++, item);
    }
  }
  table_->resizeColumnsToContents();
  table_->setMinimumSize(640, 260);
  // With no rows the table is hidden, so only the status and verdict lines show.
  table_->setVisible(!rows.empty());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close emits rejected, so the dialog ends through reject and exec returns Rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &VerifyDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(verdict_);
  // Stretch factor 1 gives the table all the extra height when the dialog grows.
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);
}

}  // namespace rfreg::ui
