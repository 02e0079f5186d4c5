// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/export_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "export/exports.h"

namespace rfreg::ui {
namespace {

// Each choice pairs a combo caption with its export format and the filter string for the host's
// file dialog.
struct FormatChoice {
  const char* caption;
  ExportFormat format;
  const char* filter;
};

// The combo is filled from this array in order, and currentIndex() indexes it in both Browse and
// accept, so entries and combo items must stay in step.
constexpr FormatChoice kFormats[] = {
    {"C header for firmware (*.h)", ExportFormat::CHeader, "C header(*.h)|*.h|All Files(*.*)|*.*"},
    {"JSON (*.json)", ExportFormat::Json, "JSON Files(*.json)|*.json|All Files(*.*)|*.*"},
    {"CSV, one row per field (*.csv)", ExportFormat::Csv,
     "CSV Files(*.csv)|*.csv|All Files(*.*)|*.*"},
};

}  // namespace

// Only builds the form; nothing is written before accept.
ExportDialog::ExportDialog(const Panel& panel, Host& host, std::string folder, QWidget* parent)
    : QDialog(parent), panel_(panel), host_(host), folder_(std::move(folder)) {
  setObjectName("ExportDialog");
  setWindowTitle("Export");
  format_ = new QComboBox(this);
  format_->setObjectName("exportFormat");
  for (const FormatChoice& f : kFormats) format_->addItem(f.caption);
  file_ = new QLineEdit(this);
  file_->setObjectName("exportFile");
  file_->setMinimumWidth(320);
  auto* browse = new QPushButton("Browse...", this);
  browse->setObjectName("exportBrowse");
  connect(browse, &QPushButton::clicked, this, &ExportDialog::Browse);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow("Format:", format_);
  form->addRow("File:", fileRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("exportButtons");
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Asks the host for a save dialog with the chosen format's filter, starting in folder_ with the
// typed name. A cancelled dialog returns no path and leaves the box as it was.
void ExportDialog::Browse() {
  FileDialogRequest request;
  request.save = true;
  request.title = "Export";
  request.filter = kFormats[format_->currentIndex()].filter;
  request.initialFolder = folder_;
  request.fileName = file_->text().toStdString();
  if (auto path = host_.FileDialog(request)) file_->setText(QString::fromStdString(*path));
}

// An empty name warns and keeps the dialog open. A write error is shown and also keeps it open, so
// the user can correct the path.
void ExportDialog::accept() {
  const QString typed = file_->text();
  if (typed.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), "Choose the file to write.");
    return;
  }
  // A bare name goes into the folder the dialog proposes, not the working folder.
  const std::string path =
      QDir::cleanPath(QDir(QString::fromStdString(folder_)).absoluteFilePath(typed)).toStdString();
  // The snapshot is taken at OK, so the file holds the settings as they are at that moment.
  const std::string text =
      ExportText(TakeSnapshot(panel_), kFormats[format_->currentIndex()].format);
  std::string error;
  if (!WriteFileAtomically(path, text, &error)) {
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(error));
    return;
  }
  // written_ is set only after a successful write, so WrittenPath stays empty when the dialog is
  // cancelled.
  written_ = path;
  QDialog::accept();
}

}  // namespace rfreg::ui
