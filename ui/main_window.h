// The register editor's main window. It renders the Panel and forwards edits to
// it, runs the chip operations from its buttons and lists, and answers the
// core's Host requests with real dialogs. Behaviour lives in the core.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include "config/config_file.h"
#include "link/autoscan.h"
#include "link/ports.h"
#include "model/host.h"
#include "model/panel.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rfreg {
class Operations;
struct Command;
}  // namespace rfreg

namespace rfreg::ui {

class CommandTabs;
class ControlBinder;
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
  // `panel` has been through start-up and outlives the window.
  MainWindow(Panel& panel, PortSetup ports, QWidget* parent = nullptr);
  ~MainWindow() override;

  Panel& panel() { return panel_; }
  Operations& operations() { return *ops_; }
  ConfigState& config() { return config_; }
  RegisterLists& lists() { return *lists_; }
  RegisterFrames& frames() { return *frames_; }
  CommandTabs& commandTabs() { return *commandTabs_; }
  ProgressWindow& progressWindow() { return *progress_; }

  void ShowAbout();
  // File > Exit: closes the window, which asks to save changed settings.
  void Exit();

  // PanelObserver
  void ControlChanged(int id) override;
  void RowChanged(int slot) override;
  void LabelChanged(const std::string& name) override;
  void LogChanged() override;
  void StatusChanged() override;
  void SelectionChanged() override;

  // Host
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  void SetBusy(bool busy) override;
  void SetMainWindowEnabled(bool enabled) override;
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void SetFifoButtonEnabled(bool write, bool enabled) override;
  void Pump() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  QWidget* BuildCentral();
  void ConnectCommands();
  void RunCommand(const Command& command);
  void AutoScan();
  // Enables every control as the busy gate answers.
  void RenderGate();
  void FillPortList();

  Panel& panel_;
  PortSetup ports_;
  ConfigState config_;
  std::unique_ptr<Operations> ops_;

  ControlBinder* binder_ = nullptr;
  RegisterLists* lists_ = nullptr;
  RegisterFrames* frames_ = nullptr;
  CommandTabs* commandTabs_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QLabel* status_ = nullptr;
  ProgressWindow* progress_ = nullptr;
  QAction* open_ = nullptr;
  QAction* saveAs_ = nullptr;
  QAction* exit_ = nullptr;
  std::vector<std::pair<QPushButton*, const Command*>> commandButtons_;
  bool closePending_ = false;
};

}  // namespace rfreg::ui
