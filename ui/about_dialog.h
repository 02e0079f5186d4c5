// SPDX-License-Identifier: GPL-3.0-or-later
// Help > About: the kit name and the release version.
#pragma once

#include <QDialog>

namespace rfreg::ui {

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent);
};

}  // namespace rfreg::ui
