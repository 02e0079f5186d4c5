// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/port_check_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ops/operations.h"
#include "ui/command_tabs.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace rfreg::ui {
namespace {

// The board's port once Auto Scan found one; before that the one chosen in the list.
std::vector<std::string> PortsToCheck(MainWindow& window) {
  // Once a board was found, no names are passed and CheckPorts is left to choose.
  if (window.operations().link().DeviceFound) return {};
  const int chosen = window.commandTabs().PortList()->currentIndex();
  const auto& ports = window.ports().ports;
  // currentIndex is -1 on an empty list; the index is taken to follow the order of `ports`.
  if (chosen < 0 || chosen >= static_cast<int>(ports.size())) return {};
  return {ports[static_cast<size_t>(chosen)].name};
}

void CheckPort(MainWindow& window) {
  Operations& ops = window.operations();
  // While an operation runs, the menu item does nothing at all.
  if (ops.Busy()) return;
  const std::vector<PortCheck> checks = ops.CheckPorts(PortsToCheck(window), window.ports().opener);
  // A refused check shows no dialog.
  if (ops.LastResult() == OpResult::Refused) return;
  std::string text;
  // One block per check, separated by newlines, with none before the first.
  for (const PortCheck& check : checks) text += (text.empty() ? "" : "\n") + PortCheckText(check);
  if (text.empty()) text = "No board found and no port chosen: choose a port in the list first.\n";
  PortCheckDialog dialog(Q(text), &window);
  dialog.exec();
}

}  // namespace

PortCheckDialog::PortCheckDialog(const QString& findings, QWidget* parent) : QDialog(parent) {
  setObjectName("PortCheckDialog");
  setWindowTitle("Check port");
  auto* layout = new QVBoxLayout(this);
  auto* text = new QPlainTextEdit(findings, this);
  text->setObjectName("PortCheckText");
  text->setReadOnly(true);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(640, 320);
}

void AddPortCheck(MainWindow& window) {
  // No shortcut; placed just before the About item. `window` is captured by reference for the menu
  // item's lifetime.
  window.AddAction("mHelp", "&Check port", "mCheckPort", {}, [&window] { CheckPort(window); },
                   "mAbout");
}

}  // namespace rfreg::ui
