// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings_exchange.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "compare/compare.h"
#include "ops/file_menu.h"
#include "ui/compare_dialog.h"
#include "ui/export_dialog.h"

namespace rfreg::ui {
namespace {

// Fills in ProgramFolder() the first time the folder is empty and stores it in `config`, so later
// dialogs start from the same place; the reference returned points into `config`.
const std::string& InitialFolder(ConfigState& config) {
  if (config.initialFolder.empty()) config.initialFolder = ProgramFolder();
  return config.initialFolder;
}

}  // namespace

// The lambdas below capture raw pointers to `window`, `panel`, `host` and `config`, and they live
// as long as the actions, so all four must outlive the menu.
void AddSettingsExchange(QMenu& file, QWidget& window, Panel& panel, Host& host,
                         ConfigState& config, std::function<bool()> busy,
                         std::function<bool(std::function<void()>)> later) {
  QAction* exportAction = file.addAction("Export...");
  exportAction->setObjectName("mExport");
  QAction* compare = file.addAction("Compare with...");
  compare->setObjectName("mCompare");
  // Chosen during a poll of the status watch, either runs when the poll ends.
  QWidget* w = &window;
  Panel* p = &panel;
  Host* h = &host;
  ConfigState* c = &config;
  const std::function<void()> exportSettings = [=] { ExportSettings(*w, *p, *h, *c); };
  const std::function<void()> compareWith = [=] { CompareWithFile(*w, *p, *h, *c); };
  QObject::connect(exportAction, &QAction::triggered, &window, [=] {
    // `later` is asked first: when a status poll runs it keeps the command and nothing else
    // happens; only otherwise does `busy()` get asked, and a running board operation drops the
    // click.
    if (!later(exportSettings) && !busy()) exportSettings();
  });
  QObject::connect(compare, &QAction::triggered, &window, [=] {
    if (!later(compareWith) && !busy()) compareWith();
  });
}

void ExportSettings(QWidget& window, Panel& panel, Host& host, ConfigState& config) {
  // The dialog opens in the stored initial folder, or the program's folder on first use.
  ExportDialog dialog(panel, host, InitialFolder(config), &window);
  // Where the export went, in full: a bare name lands in the proposed folder.
  if (dialog.exec() == QDialog::Accepted) panel.SetStatus("Exported to " + dialog.WrittenPath());
}

void CompareWithFile(QWidget& window, Panel& panel, Host& host, ConfigState& config) {
  FileDialogRequest request;
  request.title = "Compare with";
  request.filter = kConfigFilter;
  request.initialFolder = InitialFolder(config);
  request.fileName = config.dialogFileName;
  const std::optional<std::string> path = host.FileDialog(request);
  // No path means the user cancelled the file dialog, so nothing is read or shown.
  if (!path) return;
  Snapshot file;
  std::string error;
  if (!ReadSettingsFile(*path, file, &error)) {
    // An unreadable file is reported in a critical message box and no compare dialog opens.
    host.MessageBox(error, kLabelName, MsgIcon::Critical, MsgButtons::Ok);
    return;
  }
  // The snapshot is moved into the dialog, and only the file's name, without its folder, labels
  // the other side.
  CompareDialog dialog(panel, std::move(file), QFileInfo(QString::fromStdString(*path)).fileName(),
                       &window);
  dialog.exec();
}

}  // namespace rfreg::ui
