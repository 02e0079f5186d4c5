#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ops/file_menu.h"
#include "ops/operations.h"
#include "ui/about_dialog.h"
#include "ui/command_tabs.h"
#include "ui/control_binder.h"
#include "ui/file_filter.h"
#include "ui/link_monitor.h"
#include "ui/network_ports.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "ui/register_frames.h"
#include "ui/register_lists.h"
#include "ui/settings_exchange.h"

namespace rfreg::ui {

namespace {

// The log keeps CR LF line ends; the text box shows plain line breaks.
QString DisplayText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

}  // namespace

MainWindow::MainWindow(Panel& panel, PortSetup ports, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      panel_(panel),
      ports_(std::move(ports)),
      ops_(std::make_unique<Operations>(panel, *this)) {
  // Both file dialogs first propose the same folder.
  ops_->programFolder = ProgramFolder();
  setObjectName("Form1");
  setWindowTitle(Q(panel_.Label("caption")));
  binder_ = new ControlBinder(panel_, *ops_, this);
  BuildMenus();
  setCentralWidget(BuildCentral());
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(false);
  status_ = new QLabel(Q(panel_.Status()), bar);
  status_->setObjectName("StatusBar1_Panel1");
  bar->addWidget(status_, 1);
  setStatusBar(bar);
  progress_ = new ProgressWindow(this);
  progress_->hide();
  ConnectCommands();
  FillPortList();
  AttachNetworkPorts(*commandTabs_, ports_.ports, [this] { FillPortList(); });
  LogChanged();
  panel_.AddObserver(this);
  // The window takes the size its contents need, and keeps it.
  adjustSize();
  setFixedSize(sizeHint());
}

MainWindow::~MainWindow() {
  panel_.RemoveObserver(this);
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("mFile");
  open_ = file->addAction("Open");
  open_->setObjectName("mOpen");
  saveAs_ = file->addAction("Save as");
  saveAs_->setObjectName("mSaveas");
  AddSettingsExchange(*file, *this, panel_, *this, config_, [this] { return ops_->Busy(); });
  file->addSeparator();
  exit_ = file->addAction("Exit");
  exit_->setObjectName("mExit");
  menuBar()->addMenu("View")->addAction(AddLinkMonitor(*this, ops_->protocol(), *this));
  QMenu* help = menuBar()->addMenu("Help");
  help->setObjectName("mHelp");
  QAction* about = help->addAction("About");
  about->setObjectName("mAbout");

  connect(open_, &QAction::triggered, this, [this] {
    if (ops_->Gate().Allows(Request::Open)) OpenConfig(panel_, config_, *this);
  });
  connect(saveAs_, &QAction::triggered, this, [this] {
    if (ops_->Gate().Allows(Request::Save)) static_cast<void>(SaveConfigAs(panel_, config_, *this));
  });
  connect(exit_, &QAction::triggered, this, &MainWindow::Exit);
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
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
  auto* statusLayout = new QVBoxLayout(statusFrame);
  statusLayout->addWidget(log_);

  connect(lists_, &RegisterLists::writeClicked, this, [this](int group, int row) {
    if (ops_->Gate().Allows(Request::ListClick)) ops_->WriteRow(group, row);
  });
  connect(lists_, &RegisterLists::readClicked, this, [this](int group, int row) {
    if (ops_->Gate().Allows(Request::ListClick)) ops_->ReadRow(group, row);
  });

  auto* grid = new QGridLayout(central);
  grid->addWidget(lists_, 0, 0);
  grid->addWidget(frames_, 0, 1);
  grid->addWidget(statusFrame, 1, 0);
  grid->addWidget(commandTabs_, 1, 1);
  grid->setColumnStretch(1, 1);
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
  if (command.kind == CommandKind::Scan) {
    AutoScan();
  } else if (command.run != nullptr) {
    command.run(*ops_);
  }
}

void MainWindow::AutoScan() {
  ops_->AutoScan(PortNames(ports_.ports), ports_.opener);
  const int found = ops_->link().selectedPortIndex;
  QComboBox* list = commandTabs_->PortList();
  if (found >= 0 && found < list->count()) list->setCurrentIndex(found);
}

void MainWindow::FillPortList() {
  QComboBox* list = commandTabs_->PortList();
  list->clear();
  for (const PortInfo& port : ports_.ports) {
    QString text = Q(port.name);
    if (!port.description.empty()) text += "  (" + Q(port.description) + ")";
    list->addItem(text, Q(port.name));
  }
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
  if (!ops_->Gate().Allows(Request::Exit)) {
    // The operation's nested event loop is on the stack: close once it returns.
    closePending_ = true;
    event->ignore();
    return;
  }
  if (!ConfirmExit(panel_, config_, *this)) {
    event->ignore();
    return;
  }
  progress_->close();
  event->accept();
}

void MainWindow::ControlChanged(int id) {
  binder_->ControlChanged(id);
}

void MainWindow::RowChanged(int slot) {
  lists_->RowChanged(slot);
}

void MainWindow::LabelChanged(const std::string& name) {
  if (name == "caption") {
    setWindowTitle(Q(panel_.Label(name)));
    return;
  }
  binder_->LabelChanged(name);
}

void MainWindow::LogChanged() {
  const std::string& text = panel_.Log();
  const size_t insert = std::min(panel_.LogInsertionPoint(), text.size());
  log_->setPlainText(DisplayText(text));
  // The caret sits where the core's insertion point is, as the log box's would.
  QTextCursor cursor = log_->textCursor();
  cursor.setPosition(
      static_cast<int>(DisplayText(std::string_view(text).substr(0, insert)).size()));
  log_->setTextCursor(cursor);
  log_->ensureCursorVisible();
}

void MainWindow::StatusChanged() {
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
  // A name is used exactly as typed, and an existing file is replaced without a question.
  if (request.save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.initialFolder.empty()) dialog.setDirectory(Q(request.initialFolder));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

void MainWindow::SetBusy(bool busy) {
  RenderGate();
  if (!busy && closePending_) {
    closePending_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void MainWindow::RenderGate() {
  const BusyGate& gate = ops_->Gate();
  for (const auto& [button, command] : commandButtons_) button->setEnabled(gate.Allows(*command));
  lists_->SetBoardEnabled(gate.Allows(Request::ListClick));
  open_->setEnabled(gate.Allows(Request::Open));
  saveAs_->setEnabled(gate.Allows(Request::Save));
  exit_->setEnabled(gate.Allows(Request::Exit));
  // Load All and Init. RF put registers back at their end: no field edits meanwhile.
  const bool edits = gate.Allows(Request::FieldEdit);
  frames_->setEnabled(edits);
  commandTabs_->Calculator()->setEnabled(edits);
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
    progress_->show();
    progress_->raise();
  } else {
    progress_->hide();
  }
}

void MainWindow::SetProgress(int percent) {
  progress_->SetPercent(percent);
}

void MainWindow::SetFifoButtonEnabled(bool /*write*/, bool /*enabled*/) {
  RenderGate();
}

void MainWindow::Pump() {
  QCoreApplication::processEvents();
}

}  // namespace rfreg::ui
