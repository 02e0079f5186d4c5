// SPDX-License-Identifier: GPL-3.0-or-later
// A register's value typed in hex (Edit > Type register value, or a list row's context
// menu). The text is read by the core; one that does not fit the row is refused with a
// message saying why, and the dialog stays open.
#pragma once

#include <QDialog>

#include "model/register_typing.h"

class QLineEdit;

namespace rfreg::ui {

class RegisterValueDialog : public QDialog {
  Q_OBJECT
 public:
  // Starts from the row's present value; `r` belongs to the register table.
  RegisterValueDialog(const Panel& panel, const RegisterDesc& r, QWidget* parent = nullptr);

  // The value read from the text; meaningful once the dialog was accepted.
  const TypedValue& Value() const { return value_; }

  void accept() override;

 private:
  const RegisterDesc& reg_;
  QLineEdit* edit_ = nullptr;
  TypedValue value_;
};

}  // namespace rfreg::ui
