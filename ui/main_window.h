// SPDX-License-Identifier: GPL-3.0-or-later
// The register editor's main window. It renders the Panel and forwards edits to
// it, runs the chip operations from its buttons and lists, and answers the
// core's Host requests with real dialogs. Behaviour lives in the core.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "document/document.h"
#include "link/autoscan.h"
#include "link/ports.h"
#include "model/host.h"
#include "model/log_times.h"
#include "model/panel.h"
#include "ops/busy_gate.h"
#include "ops/command_table.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace rfreg {
class Operations;
}  // namespace rfreg

namespace rfreg::ui {

class CommandTabs;
class ControlBinder;
class FieldSearch;
class ProgressWindow;
class RegisterFrames;
class RegisterLists;

// The ports Auto Scan tries, in order, and how each is opened.
struct PortSetup {
  std::vector<PortInfo> ports;
  LinkOpener opener;
};

class MainWindow : public QMainWindow, public PanelObserver, public Host {
  Q_OBJECT
 public:
  // `document` outlives the window.
  MainWindow(Document& document, PortSetup ports, QWidget* parent = nullptr);
  ~MainWindow() override;

  Document& document() { return document_; }
  Panel& panel() { return panel_; }
  Operations& operations() { return *ops_; }
  ConfigState& config() { return config_; }
  RegisterLists& lists() { return *lists_; }
  RegisterFrames& frames() { return *frames_; }
  CommandTabs& commandTabs() { return *commandTabs_; }
  ProgressWindow& progressWindow() { return *progress_; }
  EditHistory& history() { return history_; }
  const PortSetup& ports() const { return ports_; }

  // A menu by its object name ("mFile", "mEdit", "mHelp").
  QMenu* Menu(const QString& objectName) const;
  // One menu item: caption with its mnemonic, object name, shortcuts and what it does.
  // Inserted before `before` (an object name) when given, else at the end.
  QAction* AddAction(const QString& menu, const QString& text, const QString& name,
                     const QList<QKeySequence>& keys, std::function<void()> run,
                     const QString& before = {});

  void ShowAbout();
  // File > Exit: closes the window, which asks to save changed settings.
  void Exit();
  // Opens `path` as File > Open would after its dialog (recent files, the file named
  // at start): true when it was loaded.
  bool OpenFile(const QString& path);
  // Brings a field's register frame to the front, focuses its control and marks it
  // for a moment.
  void ShowField(const std::string& control);
  // Chip > Read All, Verify (with its dialog) and Load changed only, as their menu
  // items run them.
  void RunChipCommand(CommandId id);
  void LoadChanged();
  // Chip > Chip column: shows or hides the chip column beside the register lists, and
  // remembers the choice.
  void ShowChipColumn(bool shown);
  // Row `row` of list `group`: the dialog that takes its value in hex, then the value
  // into the fields as one undo step.
  void TypeValue(int group, int row);

  // PanelObserver
  void ControlChanged(int id) override;
  void RowChanged(int slot) override;
  void LabelChanged(const std::string& name) override;
  void LogChanged() override;
  void StatusChanged() override;
  void SelectionChanged() override;
  void DirtyChanged() override;

  // Host
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  void SetBusy(bool busy) override;
  void SetPolling(bool polling) override;
  void SetMainWindowEnabled(bool enabled) override;
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void SetProgressStep(const std::string& step) override;
  void SetStepCount(int done, int total) override;
  void SetFifoButtonEnabled(bool write, bool enabled) override;
  void Pump() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void FillRecentMenu();
  void Open();
  void Save(bool as);
  void Undo(bool redo);
  // After a settings file was loaded (`opened`) or written: it is the current one and
  // on disk.
  void FileDone(bool ok, bool opened);
  void BuildLogMenu();
  void ShowLogMenu(const QPoint& at);
  void SaveLog();
  void RestoreWindowState();
  void SaveWindowState();
  void BuildChipMenu();
  // The chip column from the chip state and the settings: at once, or once the events
  // waiting now are served (many edits in a row ask once).
  void RefreshChipColumn();
  void ScheduleChipColumn();
  QWidget* BuildCentral();
  void ConnectCommands();
  void RunCommand(const Command& command);
  void AutoScan();
  // A port chosen in the list: Auto Scan's detection on that port alone.
  void TryPort(int index);
  // Enables every control as the busy gate answers.
  void RenderGate();
  void FillPortList();
  // The caption's text, the unsaved mark and the board in use (" — /dev/ttyUSB0").
  void ShowCaption();

  Document& document_;
  Panel& panel_;
  ConfigState& config_;
  EditHistory& history_;
  PortSetup ports_;
  std::unique_ptr<Operations> ops_;

  ControlBinder* binder_ = nullptr;
  RegisterLists* lists_ = nullptr;
  RegisterFrames* frames_ = nullptr;
  CommandTabs* commandTabs_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QCheckBox* logTimesBox_ = nullptr;  // the log (and the link monitor) with times of day
  LogTimes logTimes_;
  QLabel* status_ = nullptr;
  QLabel* steps_ = nullptr;       // "Load All 12 / 70" while it runs
  QLabel* connection_ = nullptr;  // "Board: PORT", "Board lost: PORT" or "No board"
  ProgressWindow* progress_ = nullptr;
  FieldSearch* search_ = nullptr;
  QMenu* recent_ = nullptr;
  QMenu* logMenu_ = nullptr;
  // Menu items the busy gate answers for.
  std::vector<std::pair<QAction*, Request>> gatedActions_;
  // Chip menu items that run a command, enabled as the busy gate answers for it.
  std::vector<std::pair<QAction*, const Command*>> commandActions_;
  QAction* chipColumn_ = nullptr;
  bool chipRefreshPending_ = false;
  // Names the step count in the status bar while a chip menu command runs ("Read All");
  // empty: Load All's.
  QString stepsCaption_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  std::vector<std::pair<QPushButton*, const Command*>> commandButtons_;
  bool closePending_ = false;
};

}  // namespace rfreg::ui
