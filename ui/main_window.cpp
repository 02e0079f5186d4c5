// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "export/exports.h"
#include "model/fields.h"
#include "model/register_typing.h"
#include "ops/chip_column.h"
#include "ops/file_menu.h"
#include "ops/load_all_plan.h"
#include "ops/operations.h"
#include "ui/about_dialog.h"
#include "ui/chip_view.h"
#include "ui/command_tabs.h"
#include "ui/control_binder.h"
#include "ui/field_search_box.h"
#include "ui/file_filter.h"
#include "ui/link_monitor.h"
#include "ui/link_test_dialog.h"
#include "ui/network_ports.h"
#include "ui/port_check_dialog.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "ui/recent_files.h"
#include "ui/register_frames.h"
#include "ui/register_lists.h"
#include "ui/register_value_dialog.h"
#include "ui/settings_exchange.h"
#include "ui/verify_dialog.h"

namespace rfreg::ui {

namespace {

// The log keeps CR LF line ends; the text box shows plain line breaks.
QString DisplayText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

// The size the window opens at the first time.
constexpr QSize kStartSize(1076, 737);
// Enough for the common frames; taller ones scroll on screens of 768 lines.
constexpr int kFramesLeastHeight = 340;
constexpr char kGeometryKey[] = "window/geometry";
constexpr char kListTabKey[] = "window/listTab";
constexpr char kCommandTabKey[] = "window/commandTab";
constexpr char kChipColumnKey[] = "window/chipColumn";
constexpr char kStateKey[] = "window/state";  // where the docks are
constexpr char kLogTimesKey[] = "window/logTimes";

QString DocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace

MainWindow::MainWindow(Document& document, PortSetup ports, QWidget* parent)
    : QMainWindow(parent),
      document_(document),
      panel_(document.panel()),
      config_(document.config()),
      history_(document.history()),
      ports_(std::move(ports)),
      ops_(std::make_unique<Operations>(panel_, *this)) {
  // Every file dialog first proposes the user's documents, then the current file's folder.
  const std::string documents = DocumentsFolder().toStdString();
  ops_->programFolder = documents;
  config_.initialFolder = documents;
  setObjectName("Form1");
  LabelChanged("caption");
  DirtyChanged();
  binder_ = new ControlBinder(panel_, *ops_, history_, this);
  BuildMenus();
  setCentralWidget(BuildCentral());
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(true);
  status_ = new QLabel(Q(panel_.Status()), bar);
  status_->setObjectName("StatusBar1_Panel1");
  bar->addWidget(status_, 1);
  steps_ = new QLabel(bar);
  steps_->setObjectName("StatusBar1_Steps");
  bar->addPermanentWidget(steps_);
  steps_->hide();
  connection_ = new QLabel(Q(ops_->ConnectionText()), bar);
  connection_->setObjectName("StatusBar1_Connection");
  bar->addPermanentWidget(connection_);
  setStatusBar(bar);
  progress_ = new ProgressWindow(this);
  progress_->hide();
  ConnectCommands();
  AddChipViewDocks(*this, *ops_);
  Menu("mView")->addAction(AddLinkMonitor(*this, ops_->protocol(), *this));
  AddLinkTest(*this);
  FillPortList();
  AttachNetworkPorts(*commandTabs_, ports_.ports, [this] { FillPortList(); });
  // activated: the user's choice only, not the list being filled or set by Auto Scan.
  connect(commandTabs_->PortList(), &QComboBox::activated, this, &MainWindow::TryPort);
  LogChanged();
  panel_.AddObserver(this);
  // Undo goes back no further than the settings the window first showed.
  history_.Restart();
  history_.onChanged = [this] { RenderGate(); };
  RenderGate();
  RestoreWindowState();
}

MainWindow::~MainWindow() {
  panel_.RemoveObserver(this);
  // The widgets go first: a box losing its focus as they close still ends its step.
  history_.onChanged = nullptr;
  delete centralWidget();
  // The docks listen to the operations, which are members and go before the window's
  // children would: the docks go now, and nothing traces into them afterwards.
  ops_->protocol().SetTrace(nullptr);
  qDeleteAll(findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly));
}

void MainWindow::BuildMenus() {
  struct MenuDesc {
    const char* title;
    const char* name;
  };
  for (const MenuDesc& m : {MenuDesc{"&File", "mFile"},
                            {"&Edit", "mEdit"},
                            {"&View", "mView"},
                            {"&Chip", "mChip"},
                            {"&Tools", "mTools"},
                            {"&Help", "mHelp"}}) {
    menuBar()->addMenu(m.title)->setObjectName(m.name);
  }
  AddAction("mFile", "&Open", "mOpen", {QKeySequence("Ctrl+O")}, [this] { Open(); });
  AddAction("mFile", "&Save", "mSave", {QKeySequence("Ctrl+S")}, [this] { Save(false); });
  AddAction("mFile", "Save &as", "mSaveas", {QKeySequence("Ctrl+Shift+S")}, [this] { Save(true); });
  recent_ = Menu("mFile")->addMenu("&Recent files");
  recent_->setObjectName("mRecent");
  connect(recent_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  AddSettingsExchange(
      *Menu("mFile"), *this, panel_, *this, config_, [this] { return ops_->Busy(); },
      [this](std::function<void()> work) { return ops_->AfterPoll(std::move(work)); });
  Menu("mFile")->addSeparator();
  AddAction("mFile", "E&xit", "mExit", {QKeySequence("Ctrl+Q")}, [this] { Exit(); });
  undo_ = AddAction("mEdit", "&Undo", "mUndo", {QKeySequence("Ctrl+Z")}, [this] { Undo(false); });
  redo_ = AddAction("mEdit", "&Redo", "mRedo",
                    {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}, [this] { Undo(true); });
  Menu("mEdit")->addSeparator();
  AddAction("mEdit", "&Find field", "mFind", {QKeySequence("Ctrl+F")}, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  QAction* typeValue = AddAction("mEdit", "Type register &value...", "mTypeValue",
                                 {QKeySequence(Qt::Key_F2)}, [this] {
                                   const Selection& sel = panel_.Sel();
                                   const int group = sel.listTab;
                                   TypeValue(group, sel.selectedRow[static_cast<size_t>(group)]);
                                 });
  AddAction("mHelp", "&About", "mAbout", {}, [this] { ShowAbout(); });
  AddPortCheck(*this);

  gatedActions_ = {{findChild<QAction*>("mOpen"), Request::Open},
                   {findChild<QAction*>("mSave"), Request::Save},
                   {findChild<QAction*>("mSaveas"), Request::Save},
                   {recent_->menuAction(), Request::Open},
                   {findChild<QAction*>("mExit"), Request::Exit},
                   {typeValue, Request::FieldEdit}};
  FillRecentMenu();
  BuildChipMenu();
}

void MainWindow::BuildChipMenu() {
  const auto command = [this](const QString& text, const QString& name, CommandId id) {
    QAction* action = AddAction("mChip", text, name, {}, [this, id] { RunChipCommand(id); });
    commandActions_.emplace_back(action, &CommandOf(id));
  };
  command("&Read All", "mReadAll", CommandId::ReadAll);
  command("&Verify", "mVerify", CommandId::Verify);
  // Load All's rows, cut down: the busy gate answers for it as for Load All.
  QAction* changed =
      AddAction("mChip", "Load &changed only", "mLoadChanged", {}, [this] { LoadChanged(); });
  commandActions_.emplace_back(changed, &CommandOf(CommandId::LoadAll));
  Menu("mChip")->addSeparator();
  chipColumn_ = AddAction("mChip", "Chip c&olumn", "mChipColumn", {QKeySequence("Ctrl+Shift+K")},
                          [this] { ShowChipColumn(chipColumn_->isChecked()); });
  chipColumn_->setCheckable(true);
}

void MainWindow::RunChipCommand(CommandId id) {
  const Command& command = CommandOf(id);
  if (!ops_->Gate().Allows(command)) return;
  stepsCaption_ = Q(command.caption);
  ops_->Run(command);
  stepsCaption_.clear();
  if (id != CommandId::Verify) return;
  // No board (its box said so) or refused: nothing was compared.
  const OpResult result = ops_->LastResult();
  if (result == OpResult::NoBoard || result == OpResult::Refused) return;
  VerifyDialog dialog(ops_->LastVerify(), this);
  dialog.exec();
}

void MainWindow::LoadChanged() {
  if (!ops_->Gate().Allows(CommandOf(CommandId::LoadAll))) return;
  stepsCaption_ = "Load changed only";
  ops_->LoadChanged();
  stepsCaption_.clear();
}

void MainWindow::ShowChipColumn(bool shown) {
  chipColumn_->setChecked(shown);
  lists_->ShowChipColumn(shown);
  QSettings().setValue(kChipColumnKey, shown);
  // The lists have fixed widths: the window grows to keep them whole. The layouts
  // learn of the column as their requests are served, from the lists up.
  for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QSize least = minimumSizeHint();
  if (!isMaximized() && !isFullScreen() && width() < least.width()) {
    resize(least.width(), height());
  }
  RefreshChipColumn();
}

void MainWindow::RefreshChipColumn() {
  chipRefreshPending_ = false;
  if (!lists_->ChipColumnShown()) return;
  const LoadAllSettings settings = SettingsOf(panel_, ops_->protocol().ByteRegs);
  for (int g = 0; g < 3; ++g) {
    lists_->SetChipCells(g, ChipColumn(static_cast<Group>(g), settings, ops_->Chip()));
  }
}

void MainWindow::ScheduleChipColumn() {
  if (chipRefreshPending_ || !lists_->ChipColumnShown()) return;
  chipRefreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (chipRefreshPending_) RefreshChipColumn();
  });
}

void MainWindow::TypeValue(int group, int row) {
  if (!ops_->Gate().Allows(Request::FieldEdit)) return;
  const RegisterDesc* r = FindRegister(static_cast<Group>(group), row);
  if (r == nullptr) return;
  if (TypedDigits(*r) == 0) {
    MessageBox(ParseTypedValue(*r, {}).error, "Type register value", MsgIcon::Warning,
               MsgButtons::Ok);
    return;
  }
  RegisterValueDialog dialog(panel_, *r, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const TypedValue typed = dialog.Value();
  // Whatever was being typed into a box is a step of its own; the value is the next.
  history_.Commit();
  static_cast<void>(
      ops_->UserEdit([&](Panel& p) { history_.Edit(-1, [&] { ApplyTypedValue(p, *r, typed); }); }));
}

QMenu* MainWindow::Menu(const QString& objectName) const {
  return menuBar()->findChild<QMenu*>(objectName);
}

QAction* MainWindow::AddAction(const QString& menu, const QString& text, const QString& name,
                               const QList<QKeySequence>& keys, std::function<void()> run,
                               const QString& before) {
  QMenu* into = Menu(menu);
  auto* action = new QAction(text, into);
  action->setObjectName(name);
  action->setShortcuts(keys);
  QAction* next = before.isEmpty() ? nullptr : into->findChild<QAction*>(before);
  if (next == nullptr && !before.isEmpty()) next = findChild<QAction*>(before);
  into->insertAction(next, action);
  // A menu command chosen during a poll of the status watch runs when it ends.
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
    if (!ops_->AfterPoll(run)) run();
  });
  return action;
}

void MainWindow::FillRecentMenu() {
  recent_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QAction* item =
        recent_->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    item->setObjectName(QString("mRecent_%1").arg(i));
    item->setToolTip(path);
    item->setData(path);
    const auto open = [this, path] {
      if (!ops_->Gate().Allows(Request::Open)) return;
      if (!QFileInfo::exists(path)) {
        RemoveRecentFile(path);
        FillRecentMenu();
        MessageBox(path.toStdString() +
                       "\r\nThis file no longer exists; it was removed from the recent files.",
                   kLabelName, MsgIcon::Warning, MsgButtons::Ok);
        return;
      }
      OpenFile(path);
    };
    connect(item, &QAction::triggered, this, [this, open] {
      if (!ops_->AfterPoll(open)) open();
    });
  }
  recent_->setEnabled(!files.isEmpty() && ops_->Gate().Allows(Request::Open));
}

void MainWindow::Open() {
  if (!ops_->Gate().Allows(Request::Open)) return;
  history_.Commit();
  FileDone(OpenConfig(panel_, config_, *this), true);
}

bool MainWindow::OpenFile(const QString& path) {
  if (!ops_->Gate().Allows(Request::Open)) return false;
  history_.Commit();
  const bool ok = OpenConfigPath(panel_, config_, *this, path.toStdString());
  FileDone(ok, true);
  return ok;
}

void MainWindow::Save(bool as) {
  if (!ops_->Gate().Allows(Request::Save)) return;
  history_.Commit();
  FileDone(as ? SaveConfigAs(panel_, config_, *this) : SaveConfig(panel_, config_, *this), false);
}

void MainWindow::FileDone(bool ok, bool opened) {
  if (!ok) return;
  // An opened file starts a history of its own: undo never reaches the settings before
  // it, which a Save would otherwise write into this file.
  if (opened) {
    history_.Restart();
  } else {
    history_.MarkSaved();
  }
  AddRecentFile(Q(config_.currentFile));
  FillRecentMenu();
}

void MainWindow::Undo(bool redo) {
  if (!ops_->Gate().Allows(Request::FieldEdit)) return;
  static_cast<void>(redo ? history_.Redo() : history_.Undo());
}

void MainWindow::ShowField(const std::string& control) {
  const FieldRef field = FieldByControl(control);
  const int group = static_cast<int>(field.reg.group);
  panel_.ShowListTab(group);
  panel_.SelectListRow(group, field.reg.number);
  QWidget* widget = findChild<QWidget*>(Q(control));
  if (widget == nullptr) return;
  widget->setFocus(Qt::OtherFocusReason);
  // Marked for a moment, so the eye finds it in the frame.
  widget->setStyleSheet("background-color: #ffe066;");
  QTimer::singleShot(1500, widget, [widget] { widget->setStyleSheet({}); });
}

QWidget* MainWindow::BuildCentral() {
  auto* central = new QWidget(this);
  lists_ = new RegisterLists(panel_, central);
  frames_ = new RegisterFrames(panel_, *binder_, central);
  commandTabs_ = new CommandTabs(panel_, *binder_, central);

  auto* statusFrame = new QGroupBox("Status :", central);
  statusFrame->setObjectName("Frame_Status");
  log_ = new QPlainTextEdit(statusFrame);
  log_->setObjectName("Text_list");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(log_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowLogMenu);
  BuildLogMenu();
  logTimesBox_ = new QCheckBox("Times of day", statusFrame);
  logTimesBox_->setObjectName("Check_LogTimes");
  logTimesBox_->setToolTip("Each line of the log and of the link monitor with the time it came");
  logTimesBox_->setChecked(QSettings().value(kLogTimesKey, false).toBool());
  connect(logTimesBox_, &QCheckBox::toggled, this, [this](bool on) {
    QSettings().setValue(kLogTimesKey, on);
    LogChanged();
  });
  auto* statusLayout = new QVBoxLayout(statusFrame);
  statusLayout->addWidget(log_);
  statusLayout->addWidget(logTimesBox_, 0, Qt::AlignRight);

  search_ = new FieldSearch(central);
  connect(search_, &FieldSearch::fieldChosen, this, &MainWindow::ShowField);

  connect(lists_, &RegisterLists::writeClicked, this, [this](int group, int row) {
    if (ops_->Gate().Allows(Request::ListClick)) ops_->WriteRow(static_cast<Group>(group), row);
  });
  connect(lists_, &RegisterLists::readClicked, this, [this](int group, int row) {
    if (ops_->Gate().Allows(Request::ListClick)) ops_->ReadRow(static_cast<Group>(group), row);
  });
  connect(lists_, &RegisterLists::typeValueRequested, this, &MainWindow::TypeValue);

  // Two columns: the lists over the log on the left, the frames over the commands on
  // the right. Extra height goes to the log and the frames, extra width to the frames.
  auto* left = new QVBoxLayout;
  left->addWidget(search_);
  left->addWidget(lists_);
  left->addWidget(statusFrame, 1);
  // On a small screen the tallest frame scrolls rather than pushing the window past it.
  auto* frameScroll = new QScrollArea(central);
  frameScroll->setObjectName("Scroll_Frames");
  frameScroll->setWidget(frames_);
  frameScroll->setWidgetResizable(true);
  frameScroll->setFrameShape(QFrame::NoFrame);
  frameScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frameScroll->setMinimumWidth(frames_->minimumSizeHint().width() +
                               frameScroll->verticalScrollBar()->sizeHint().width());
  frameScroll->setMinimumHeight(kFramesLeastHeight);
  auto* right = new QVBoxLayout;
  right->addWidget(frameScroll, 1);
  right->addWidget(commandTabs_);
  auto* columns = new QHBoxLayout(central);
  // Narrow margins keep the first size at 1076 wide with the lists' scroll bar.
  columns->setContentsMargins(2, 2, 2, 2);
  columns->addLayout(left);
  columns->addLayout(right, 1);
  return central;
}

void MainWindow::ConnectCommands() {
  for (const Command& command : Commands()) {
    if (command.button.empty()) continue;
    auto* button = findChild<QPushButton*>(Q(command.button));
    if (button == nullptr) continue;
    commandButtons_.emplace_back(button, &command);
    connect(button, &QPushButton::clicked, this, [this, &command] { RunCommand(command); });
  }
}

void MainWindow::RunCommand(const Command& command) {
  // A click queued behind a running operation is refused, as the disabled button would.
  if (!ops_->Gate().Allows(command)) return;
  // One clicked during a poll of the status watch runs when the poll ends.
  if (ops_->AfterPoll([this, c = &command] { RunCommand(*c); })) return;
  if (command.kind == CommandKind::Scan) {
    AutoScan();
  } else {
    ops_->Run(command);
  }
}

void MainWindow::AutoScan() {
  ops_->AutoScan(PortNames(ports_.ports), ports_.opener);
  const int found = ops_->link().selectedPortIndex;
  QComboBox* list = commandTabs_->PortList();
  if (found >= 0 && found < list->count()) list->setCurrentIndex(found);
}

void MainWindow::TryPort(int index) {
  if (index < 0 || index >= static_cast<int>(ports_.ports.size())) return;
  const auto scan = std::find_if(Commands().begin(), Commands().end(),
                                 [](const Command& c) { return c.kind == CommandKind::Scan; });
  if (scan == Commands().end() || !ops_->Gate().Allows(*scan)) return;
  if (ops_->AfterPoll([this, index] { TryPort(index); })) return;
  ops_->AutoScan({ports_.ports[static_cast<size_t>(index)].name}, ports_.opener);
  // The scan counts from the one port it had; the list keeps the user's choice.
  if (ops_->link().selectedPortIndex == 0) ops_->link().selectedPortIndex = index;
}

void MainWindow::FillPortList() {
  QComboBox* list = commandTabs_->PortList();
  // The board in use stays chosen (and its index right) when ports come or go;
  // without one, the user's last choice does.
  const LinkState& link = ops_->link();
  const QString chosen =
      link.DeviceFound && link.port ? Q(link.port->Name()) : list->currentData().toString();
  list->clear();
  for (const PortInfo& port : ports_.ports) {
    QString text = Q(port.name);
    if (!port.description.empty()) text += "  (" + Q(port.description) + ")";
    list->addItem(text, Q(port.name));
  }
  const int index = list->findData(chosen);
  if (index >= 0) list->setCurrentIndex(index);
  if (link.DeviceFound && link.port && index >= 0) ops_->link().selectedPortIndex = index;
}

void MainWindow::ShowAbout() {
  AboutDialog about(this);
  about.exec();
}

void MainWindow::Exit() {
  if (!ops_->Gate().Allows(Request::Exit)) return;
  close();
}

// The title bar's close button, the window manager and File > Exit all end here.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (ops_->Busy()) {
    // The operation's nested event loop is on the stack: close once it returns.
    if (!ops_->AfterPoll([this] { close(); })) closePending_ = true;
    event->ignore();
    return;
  }
  if (!ConfirmExit(panel_, config_, *this)) {
    event->ignore();
    return;
  }
  progress_->close();
  SaveWindowState();
  event->accept();
}

void MainWindow::RestoreWindowState() {
  const QSettings settings;
  // First: the column widens the lists, and so the least size of the window.
  if (settings.value(kChipColumnKey, false).toBool()) ShowChipColumn(true);
  if (!restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
    QSize size = kStartSize.expandedTo(minimumSizeHint());
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableSize());
    resize(size);
  }
  const int listTab = settings.value(kListTabKey, -1).toInt();
  if (listTab >= 0 && listTab <= 2) panel_.ShowListTab(listTab);
  const int commandTab = settings.value(kCommandTabKey, -1).toInt();
  if (commandTab >= 0 && commandTab <= 1) panel_.ShowCommandTab(commandTab);
  restoreState(settings.value(kStateKey).toByteArray());
}

void MainWindow::SaveWindowState() {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kListTabKey, panel_.Sel().listTab);
  settings.setValue(kCommandTabKey, panel_.Sel().commandTab);
  settings.setValue(kStateKey, saveState());
}

void MainWindow::BuildLogMenu() {
  logMenu_ = new QMenu(log_);
  logMenu_->setObjectName("mLog");
  struct Item {
    const char* text;
    const char* name;
    std::function<void()> run;
  };
  const Item items[] = {
      {"&Copy", "mLogCopy", [this] { log_->copy(); }},
      {"Select &all", "mLogSelectAll", [this] { log_->selectAll(); }},
      {"C&lear", "mLogClear", [this] { panel_.ClearLog(); }},
      {"&Save log...", "mLogSave", [this] { SaveLog(); }},
  };
  for (const Item& item : items) {
    QAction* action = logMenu_->addAction(item.text);
    action->setObjectName(item.name);
    connect(action, &QAction::triggered, this, [this, run = item.run] {
      if (!ops_->AfterPoll(run)) run();
    });
  }
}

void MainWindow::ShowLogMenu(const QPoint& at) {
  logMenu_->findChild<QAction*>("mLogCopy")->setEnabled(log_->textCursor().hasSelection());
  logMenu_->popup(log_->mapToGlobal(at));
}

void MainWindow::SaveLog() {
  FileDialogRequest request;
  request.save = true;
  request.title = "Save log";
  request.filter = "txt Files(*.txt)|*.txt|All Files(*.*)|*.*";
  request.initialFolder = config_.currentFile.empty()
                              ? DocumentsFolder().toStdString()
                              : QFileInfo(Q(config_.currentFile)).absolutePath().toStdString();
  const std::optional<std::string> path = FileDialog(request);
  if (!path) return;
  // The same durable replace as every other save: whole or not at all, and no planted
  // link followed.
  std::string error;
  if (!WriteFileAtomically(*path, panel_.Log(), &error)) {
    MessageBox(error, kLabelName, MsgIcon::Critical, MsgButtons::Ok);
  }
}

void MainWindow::ControlChanged(int id) {
  binder_->ControlChanged(id);
  // A byte box is part of its page's image without a list row of its own.
  ScheduleChipColumn();
}

void MainWindow::RowChanged(int slot) {
  lists_->RowChanged(slot);
  ScheduleChipColumn();
}

void MainWindow::LabelChanged(const std::string& name) {
  if (name == "caption") {
    ShowCaption();
    return;
  }
  binder_->LabelChanged(name);
}

void MainWindow::ShowCaption() {
  // [*] shows unsaved changes the platform's way; the caption's text stays first, and
  // the board in use follows it.
  QString caption = Q(panel_.Label("caption")) + "[*]";
  const LinkState& link = ops_->link();
  if (link.DeviceFound && link.port)
    caption += QString::fromUtf8(" \u2014 ") + Q(link.port->Name());
  setWindowTitle(caption);
}

void MainWindow::LogChanged() {
  // A poll of the status watch reads rows, which write the log, and puts it back at
  // its end: the box shows the log once the poll is over.
  if (ops_->Gate().Polling()) return;
  const std::string& text = panel_.Log();
  const size_t insert = std::min(panel_.LogInsertionPoint(), text.size());
  logTimes_.Update(text, QTime::currentTime().msecsSinceStartOfDay());
  const bool stamped = logTimesBox_ != nullptr && logTimesBox_->isChecked();
  log_->setPlainText(DisplayText(stamped ? logTimes_.Stamped(text) : text));
  // The caret sits where the core's insertion point is, as the log box's would.
  QTextCursor cursor = log_->textCursor();
  cursor.setPosition(static_cast<int>(
      DisplayText(stamped ? logTimes_.Stamped(text, insert) : text.substr(0, insert)).size()));
  log_->setTextCursor(cursor);
  log_->ensureCursorVisible();
}

void MainWindow::DirtyChanged() {
  setWindowModified(panel_.ConfigDirty == -1);
}

void MainWindow::StatusChanged() {
  if (ops_->Gate().Polling()) return;  // shown when the poll ends
  status_->setText(Q(panel_.Status()));
}

void MainWindow::SelectionChanged() {
  lists_->SelectionChanged();
  frames_->SelectionChanged();
  commandTabs_->SelectionChanged();
}

MsgResult MainWindow::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
  QMessageBox box(this);
  box.setObjectName("MessageBox");
  box.setWindowTitle(Q(title));
  box.setText(Q(text));
  switch (icon) {
    case MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
  }
  if (buttons == MsgButtons::Ok) {
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
  }
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    default:
      return MsgResult::Cancel;
  }
}

std::optional<std::string> MainWindow::FileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(this, Q(request.title));
  dialog.setObjectName("CommonDialog1");
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(ToQtNameFilters(request.filter));
  // An existing file is replaced without a question.
  if (request.save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.initialFolder.empty()) dialog.setDirectory(Q(request.initialFolder));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString path = dialog.selectedFiles().front();
  // A name saved without extension gets the chosen filter's ("plan" -> "plan.cfg"), as
  // desktop programs do; with "All Files" it stays as typed.
  if (request.save && QFileInfo(path).suffix().isEmpty()) {
    const QString filter = dialog.selectedNameFilter();
    const qsizetype star = filter.lastIndexOf("(*.");
    const QString ext = star < 0 ? QString() : filter.mid(star + 3).section(')', 0, 0);
    if (!ext.isEmpty() && !ext.contains('*') && !ext.contains(' ')) path += "." + ext;
  }
  return path.toStdString();
}

void MainWindow::SetBusy(bool busy) {
  // What the operation changes in the settings is one step of its own.
  history_.Commit();
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  RenderGate();
  connection_->setText(Q(ops_->ConnectionText()));
  // Whatever the operation wrote, read or forgot on the chip.
  if (!busy) RefreshChipColumn();
  ShowCaption();
  if (!busy && closePending_) {
    closePending_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void MainWindow::RenderGate() {
  const BusyGate& gate = ops_->Gate();
  for (const auto& [button, command] : commandButtons_) button->setEnabled(gate.Allows(*command));
  lists_->SetBoardEnabled(gate.Allows(Request::ListClick));
  for (const auto& [action, request] : gatedActions_) action->setEnabled(gate.Allows(request));
  for (const auto& [action, command] : commandActions_) action->setEnabled(gate.Allows(*command));
  recent_->setEnabled(!recent_->isEmpty() && gate.Allows(Request::Open));
  // Load All and Init. RF put registers back at their end: no field edits meanwhile.
  const bool edits = gate.Allows(Request::FieldEdit);
  lists_->SetEditEnabled(edits);
  undo_->setEnabled(edits && history_.CanUndo());
  redo_->setEnabled(edits && history_.CanRedo());
  frames_->setEnabled(edits);
  commandTabs_->Calculator()->setEnabled(edits);
}

void MainWindow::SetPolling(bool polling) {
  if (polling) return;
  // What the poll left: the log and status as they are now, a board it found lost.
  LogChanged();
  StatusChanged();
  connection_->setText(Q(ops_->ConnectionText()));
  ShowCaption();
}

void MainWindow::SetMainWindowEnabled(bool enabled) {
  // The contents and menus, not the window itself: the progress window it owns
  // must stay usable.
  centralWidget()->setEnabled(enabled);
  menuBar()->setEnabled(enabled);
  if (enabled) activateWindow();
}

void MainWindow::ShowProgress(bool visible) {
  if (visible) {
    progress_->SetPercent(0);
    progress_->SetStep({});
    progress_->adjustSize();
    // Over the middle of the main window, not at the screen's corner.
    progress_->move(frameGeometry().center() - progress_->rect().center());
    progress_->show();
    progress_->raise();
  } else {
    progress_->hide();
  }
}

void MainWindow::SetProgress(int percent) {
  progress_->SetPercent(percent);
}

void MainWindow::SetProgressStep(const std::string& step) {
  progress_->SetStep(Q(step));
}

void MainWindow::SetStepCount(int done, int total) {
  steps_->setVisible(total > 0);
  // The end hides the count and keeps the last one: the steps the operation took.
  if (total > 0) {
    const QString caption = stepsCaption_.isEmpty() ? QStringLiteral("Load All") : stepsCaption_;
    steps_->setText(QString("%1 %2 / %3").arg(caption).arg(done).arg(total));
  }
  // Row by row, as the operation goes: while it waits for the board's next reply.
  ScheduleChipColumn();
}

void MainWindow::SetFifoButtonEnabled(bool /*write*/, bool /*enabled*/) {
  RenderGate();
}

void MainWindow::Pump() {
  QCoreApplication::processEvents();
}

}  // namespace rfreg::ui
