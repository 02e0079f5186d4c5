// SPDX-License-Identifier: GPL-3.0-or-later
// What the core asks of the program around it: dialogs, the progress window,
// enabling the main window, and serving user events while a command waits.
// The window implements it with real widgets; tests and the command line answer
// it themselves.
#pragma once

#include <optional>
#include <string>

namespace rfreg {

enum class MsgIcon { None, Information, Critical, Warning };
enum class MsgButtons { Ok, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

struct FileDialogRequest {
  bool save = false;
  std::string title;          // "Open", "Save As"
  std::string filter;         // "cfg Files(*.cfg)|*.cfg|All Files(*.*)|*.*"
  std::string initialFolder;  // the folder first proposed
  std::string fileName;       // the last chosen path, proposed again
};

class Host {
 public:
  virtual ~Host() = default;
  virtual MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                               MsgButtons buttons) = 0;
  // The chosen path, or nullopt when the user cancelled.
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
  // A board operation starts (true) or ends (false): board controls, file menus and
  // Exit are disabled meanwhile; field edits stay possible.
  virtual void SetBusy(bool /*busy*/) {}
  // A short poll of a watch starts (true) or ends (false): nothing is disabled, and
  // what the user asks for meanwhile waits for its end.
  virtual void SetPolling(bool /*polling*/) {}
  virtual void SetMainWindowEnabled(bool /*enabled*/) {}
  virtual void ShowProgress(bool /*visible*/) {}
  virtual void SetProgress(int /*percent*/) {}
  // The step the progress window's operation is at ("Load All", "Calibration").
  virtual void SetProgressStep(const std::string& /*step*/) {}
  // A long operation's count of steps done of all (total 0: it ended).
  virtual void SetStepCount(int /*done*/, int /*total*/) {}
  virtual void SetFifoButtonEnabled(bool /*write*/, bool /*enabled*/) {}
  // Serves pending user events; called between short waits of a board command.
  virtual void Pump() {}
};

// A host with no user: every box is answered with its default (OK / Cancel) and
// every dialog is cancelled. Tests derive from it to script answers.
class QuietHost : public Host {
 public:
  MsgResult MessageBox(const std::string&, const std::string&, MsgIcon,
                       MsgButtons buttons) override {
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
};

}  // namespace rfreg
