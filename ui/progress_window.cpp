// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace rfreg::ui {

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("Form3");
  setWindowTitle("Init. RF Process");

  auto* message = new QLabel("Init RF Chip ...", this);
  message->setObjectName("Label_DispalyMsg");
  message->setStyleSheet("color: red;");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgressBar1");
  // Percent scale: QProgressBar ignores values outside 0–100, while the label below still prints
  // them, so SetPercent(120) keeps the bar and shows "120%".
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  bar_->setMinimumWidth(260);
  percent_ = new QLabel(this);
  percent_->setObjectName("Lbl_PersentValue");
  percent_->setStyleSheet("color: red;");
  percent_->setAlignment(Qt::AlignHCenter);

  step_ = new QLabel(this);
  step_->setObjectName("Lbl_Step");
  step_->setAlignment(Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addWidget(bar_);
  layout->addWidget(percent_);
  layout->addWidget(step_);
  // The window takes its layout's size and cannot be resized; a longer step text widens it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Starts the bar empty and the label at "0%".
  SetPercent(0);
}

void ProgressWindow::SetStep(const QString& step) {
  step_->setText(step);
}

void ProgressWindow::SetPercent(int percent) {
  bar_->setValue(percent);
  percent_->setText(QString::number(percent) + "%");
}

}  // namespace rfreg::ui
