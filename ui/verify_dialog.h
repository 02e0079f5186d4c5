// SPDX-License-Identifier: GPL-3.0-or-later
// Chip > Verify's outcome: the registers where the chip differs from the image, with
// their fields decoded on both sides, or that no register differs.
#pragma once

#include <QDialog>

#include "ops/verify.h"

class QLabel;
class QTableWidget;

namespace rfreg::ui {

class VerifyDialog : public QDialog {
  Q_OBJECT
 public:
  explicit VerifyDialog(const VerifyOutcome& outcome, QWidget* parent = nullptr);

 private:
  QLabel* status_ = nullptr;
  QLabel* verdict_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace rfreg::ui
