// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/settings_edit.h"
#include "link/autoscan.h"
#include "ops/operations.h"
#include "ui/about_dialog.h"
#include "ui/chip_view.h"
#include "ui/compare_dialog.h"
#include "ui/export_dialog.h"
#include "ui/field_search_box.h"
#include "ui/link_monitor_model.h"
#include "ui/link_test_dialog.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/register_lists.h"
#include "ui/register_value_dialog.h"
#include "ui/status_dock.h"
#include "ui/verify_dialog.h"

namespace rfreg::ui {

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

bool Save(QWidget& widget, const QDir& dir, const QString& name, QString* error) {
  Settle();
  const QString path = dir.filePath(name + ".png");
  if (widget.grab().save(path, "PNG")) return true;
  if (error != nullptr) *error = "cannot write " + path;
  return false;
}

// "main-0A", "pagea-03", "pageb-14", "main-idfifo": by the list caption's id.
QString FrameFileName(const RegisterDesc& r) {
  static constexpr const char* kGroup[] = {"main", "pagea", "pageb"};
  const std::string id = RegisterId(r);
  const QString suffix =
      id.empty() ? QStringLiteral("idfifo") : QString::fromStdString(id.substr(id.size() - 2));
  return QString(kGroup[static_cast<int>(r.group)]) + "-" + suffix;
}

// The calculator asked for what the registers cannot do: 2416 MHz does not fit
// IP[8:0], and 17.5 / 5 MHz gives no whole R. The settings are put back afterwards.
bool SaveFrequencyWarnings(MainWindow& window, const QDir& dir, QString* error) {
  static constexpr std::pair<const char*, const char*> kPlan[] = {
      {"crystal_freq_0", "12"},   {"compare_freq_0", "1"}, {"RF_freq_0", "2416"},
      {"crystal_freq_1", "17.5"}, {"compare_freq_1", "5"},
  };
  Panel& panel = window.panel();
  const int16_t dirty = panel.ConfigDirty;
  std::vector<std::pair<int, std::string>> kept;
  for (const auto& [box, text] : kPlan) {
    const int id = panel.Find(box);
    kept.emplace_back(id, panel.At(id).text);
    panel.SetText(id, text);
  }
  const bool ok = Save(window, dir, "tab-frequency-warning", error);
  for (const auto& [id, text] : kept) panel.SetText(id, text);
  if (dirty == 0) panel.MarkUnchanged();
  return ok;
}

// Settings that differ from the start-up ones in a field, a frequency and the ID code.
Snapshot OtherSettings() {
  Document document;
  Panel& other = document.panel();
  other.SetOption(other.Id("Combo_RX1_7"), 6);
  other.SetText(other.Id("RF_freq_0"), "433.92");
  other.SetText(other.Id("Text_IDcode_7"), "12");
  return TakeSnapshot(other);
}

// The search box with its result list open: the list is a window of its own, so the
// picture is taken of the screen.
bool SaveSearch(MainWindow& window, const QDir& dir, QString* error) {
  auto* search = window.findChild<FieldSearch*>("Text_FindField");
  if (search == nullptr) return true;
  search->setFocus();
  search->Find("fifo");
  Settle();
  const QString path = dir.filePath("search.png");
  const QRect area = window.frameGeometry();
  const bool ok = window.screen()
                      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                      .save(path, "PNG");
  if (!ok && error != nullptr) *error = "cannot write " + path;
  search->Find({});
  return ok;
}

// Load All against the simulated board, when one was found on a port of the list.
bool SaveLoadAll(MainWindow& window, const QDir& dir, QString* error) {
  const PortSetup& ports = window.ports();
  std::vector<std::string> names;
  for (const PortInfo& port : ports.ports) {
    if (port.description == "simulated board") names.push_back(port.name);
  }
  if (names.empty() || !ports.opener) return true;
  Operations& ops = window.operations();
  if (AutoScan(ops.link(), names, ports.opener, ops.protocol()) != ScanOutcome::Found) return true;
  // The port list shows the board found, as the Auto Scan button leaves it.
  if (auto* list = window.findChild<QComboBox*>("Combo_comport")) {
    list->setCurrentIndex(list->findData(QString::fromStdString(ops.link().port->Name())));
  }
  ops.LoadAll();
  return Save(window, dir, "loadall", error);
}

// Auto Scan and Load All on the simulated board with the link monitor open; the
// boxes they show are answered as a user would.
bool SaveLinkMonitor(MainWindow& window, const QDir& dir, QString* error) {
  auto* dock = window.findChild<QDockWidget*>("dockLinkMonitor");
  if (dock == nullptr) return true;
  dock->setFloating(true);
  dock->show();
  dock->resize(960, 640);
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer.start();
  window.findChild<QPushButton*>("Cmd_AutoScan")->click();
  window.findChild<QPushButton*>("Cmd_loadall")->click();
  answer.stop();
  if (auto* model = dock->findChild<LinkMonitorModel*>()) model->Flush();
  const bool ok = Save(*dock, dir, "link-monitor", error);
  dock->hide();
  dock->setFloating(false);
  return ok;
}

// The chip status and the link monitor docked beside the lists while the status is
// watched, with the times of day in the log and the monitor.
bool SaveDocked(MainWindow& window, const QDir& dir, QString* error) {
  auto* status = window.findChild<StatusDock*>("Dock_ChipStatus");
  auto* monitor = window.findChild<QDockWidget*>("dockLinkMonitor");
  auto* times = window.findChild<QCheckBox*>("Check_LogTimes");
  if (status == nullptr || monitor == nullptr || times == nullptr) return true;
  const QRect normal = window.geometry();
  const bool timesWere = times->isChecked();
  times->setChecked(true);
  monitor->show();
  status->show();
  status->raise();
  if (auto* strobe = window.findChild<QPushButton*>("Cmd_Strobe_4")) strobe->click();
  status->StartWatch();
  QEventLoop loop;
  QTimer::singleShot(2500, &loop, &QEventLoop::quit);
  loop.exec();
  status->StopWatch("");
  const bool ok = Save(window, dir, "docked", error);
  status->hide();
  monitor->hide();
  times->setChecked(timesWere);
  window.setGeometry(normal);
  return ok;
}

// The chip column after Read All on the simulated board, whose chip gets a bit of
// register 00 wrong (rfreg --sim in screenshot mode): that row differs. Then Verify's
// dialog, and the dialog that takes a typed value. The column is hidden again after.
bool SaveChipColumn(MainWindow& window, const QDir& dir, QString* error) {
  if (!window.operations().link().DeviceFound) return true;
  Panel& panel = window.panel();
  window.ShowChipColumn(true);
  window.RunChipCommand(CommandId::ReadAll);
  panel.ShowListTab(0);
  panel.SelectListRow(0, 0);
  bool ok = Save(window, dir, "chip-column", error);
  static constexpr const char* kTabs[] = {"chip-column-main", "chip-column-pagea",
                                          "chip-column-pageb"};
  for (int group = 0; group < 3; ++group) {
    panel.ShowListTab(group);
    ok = ok && Save(window.lists(), dir, kTabs[group], error);
  }
  panel.ShowListTab(0);

  Operations& ops = window.operations();
  ops.Verify();
  VerifyDialog verify(ops.LastVerify(), &window);
  verify.show();
  ok = ok && Save(verify, dir, "verify", error);
  verify.hide();

  RegisterValueDialog typed(panel, *FindRegister(Group::Main, 0), &window);
  typed.show();
  ok = ok && Save(typed, dir, "type-value", error);
  typed.hide();
  window.ShowChipColumn(false);
  return ok;
}

// A finished link test from the board in use to the second simulated board (rfreg
// --sim-pair, whose air loses a packet now and then), in FIFO mode with CRC on.
bool SaveLinkTest(MainWindow& window, const QDir& dir, QString* error) {
  auto* dialog = window.findChild<LinkTestDialog*>("Form_LinkTest");
  auto* open = window.findChild<QAction*>("mLinkTest");
  if (window.ports().ports.size() < 2 || dialog == nullptr || open == nullptr) return true;
  for (const char* edit : {"0F.FMS=1", "PA0E.CRCS=1"}) {
    std::string why;
    if (!ApplyEdit(window.panel(), edit, &why)) {
      if (error != nullptr) *error = QString::fromStdString(why);
      return false;
    }
  }
  open->trigger();
  dialog->resize(1040, 700);
  if (auto* packets = dialog->findChild<QSpinBox*>("Text_LinkPackets")) packets->setValue(300);
  dialog->Start();
  const bool ok = Save(*dialog, dir, "link-test", error);
  dialog->hide();
  return ok;
}

}  // namespace

bool SaveScreenshots(MainWindow& window, const QString& folder, QString* error) {
  QDir dir(folder);
  if (!dir.mkpath(".")) {
    if (error != nullptr) *error = "cannot create " + folder;
    return false;
  }
  Panel& panel = window.panel();
  bool ok = Save(window, dir, "main", error);

  for (const RegisterDesc& r : RegisterTable()) {
    const int group = static_cast<int>(r.group);
    const int row = r.slot - (group == 0 ? 0 : group == 1 ? 20 : 40);
    // The page windows 0x08 and 0x09 jump to their page lists; show their empty frames directly.
    panel.ShowListTab(group);
    panel.SelectListRow(group, row);
    ok = ok && Save(window, dir, FrameFileName(r), error);
  }
  panel.ShowListTab(0);
  panel.SelectListRow(0, 0);

  panel.ShowCommandTab(0);
  ok = ok && Save(window, dir, "tab-frequency", error);
  ok = ok && SaveFrequencyWarnings(window, dir, error);
  panel.ShowCommandTab(1);
  ok = ok && Save(window, dir, "tab-strobe", error);

  AboutDialog about(&window);
  about.show();
  ok = ok && Save(about, dir, "about", error);
  about.hide();

  ExportDialog exportDialog(panel, window, ".", &window);
  exportDialog.show();
  ok = ok && Save(exportDialog, dir, "export", error);
  exportDialog.hide();

  CompareDialog compare(panel, OtherSettings(), "other.cfg", &window);
  compare.show();
  ok = ok && Save(compare, dir, "compare", error);
  compare.hide();

  ProgressWindow& progress = window.progressWindow();
  progress.SetPercent(60);
  progress.SetStep("Load All");
  progress.show();
  ok = ok && Save(progress, dir, "progress", error);
  progress.hide();
  progress.SetPercent(0);
  progress.SetStep({});

  // Without a window manager (a virtual display) maximising does nothing: the window
  // then takes the screen's free area itself.
  const QRect normal = window.geometry();
  window.showMaximized();
  Settle();
  const QRect screen = window.screen()->availableGeometry();
  if (window.width() < screen.width() - 100) {
    window.showNormal();
    window.setGeometry(screen);
  }
  ok = ok && Save(window, dir, "maximised", error);
  ok = ok && SaveSearch(window, dir, error);
  ok = ok && SaveLoadAll(window, dir, error);
  window.showNormal();
  window.setGeometry(normal);
  ok = ok && SaveLinkMonitor(window, dir, error);
  ok = ok && SaveChipColumn(window, dir, error);
  ok = ok && SaveDocked(window, dir, error);
  // After Load All's picture: its refused write is the board's first byte-page write.
  ok = ok && SaveChipViewScreenshots(window, dir, error);
  ok = ok && SaveLinkTest(window, dir, error);
  return ok;
}

}  // namespace rfreg::ui
