// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export...: the format and the file, then the current settings written there.
#pragma once

#include <QDialog>

#include "model/host.h"
#include "model/panel.h"

class QComboBox;
class QLineEdit;

namespace rfreg::ui {

class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  // `host` answers the file dialog of "Browse..."; `folder` is the one it first proposes.
  ExportDialog(const Panel& panel, Host& host, std::string folder, QWidget* parent = nullptr);

  void accept() override;
  // The file the export went to, as a full path; empty until one was written.
  const std::string& WrittenPath() const { return written_; }

 private:
  void Browse();

  const Panel& panel_;
  Host& host_;
  std::string folder_;
  std::string written_;
  QComboBox* format_ = nullptr;
  QLineEdit* file_ = nullptr;
};

}  // namespace rfreg::ui
