// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/register_value_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace rfreg::ui {

RegisterValueDialog::RegisterValueDialog(const Panel& panel, const RegisterDesc& r, QWidget* parent)
    : QDialog(parent), reg_(r) {
  setObjectName("RegisterValueDialog");
  setWindowTitle("Type register value");
  const int digits = TypedDigits(r);
  // A register typed as 6 digits over 3 byte boxes reads "6 hex digits: 3 bytes, the first byte on
  // the wire first".
  QString help = QString("%1 hex digits").arg(digits);
  if (r.bytes.count > 0 && !r.bytes.boxes.empty()) {
    help += QString(": %1 bytes, the first byte on the wire first").arg(r.bytes.count);
  }
  auto* caption = new QLabel(Q(r.listCaption), this);
  caption->setObjectName("typedRegister");
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  auto* hint = new QLabel(help + ". The fields follow the value; Undo takes it back.", this);
  hint->setObjectName("typedHint");
  // The present value is shown fully selected, so typing replaces it at once.
  edit_ = new QLineEdit(Q(PresentValueText(panel, r)), this);
  edit_->setObjectName("Text_TypedValue");
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const QFontMetrics fm(edit_->font());
  // Room for four more digits than the register takes, in the fixed-width font, plus 16 pixels of
  // margin.
  edit_->setMinimumWidth(fm.horizontalAdvance(QString(digits + 4, '0')) + 16);
  edit_->selectAll();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is overridden below, so OK always goes through the parse before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &RegisterValueDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &RegisterValueDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(hint);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
}

void RegisterValueDialog::accept() {
  const TypedParse parsed = ParseTypedValue(reg_, edit_->text().toStdString());
  // On a refused text the core's reason is shown, the text is selected again for retyping and the
  // dialog stays open, with `value_` left as it was.
  if (!parsed.value) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), Q(parsed.error), QMessageBox::Ok, this);
    box.setObjectName("MessageBox");
    box.exec();
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  // `value_` is set only here, just before the dialog closes as accepted.
  value_ = *parsed.value;
  QDialog::accept();
}

}  // namespace rfreg::ui
