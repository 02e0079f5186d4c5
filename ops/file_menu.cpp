// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/file_menu.h"

#include <filesystem>
#include <optional>
#include <string>

namespace rfreg {

namespace {

// Fills initialFolder from ProgramFolder the first time. It proposes the current file's folder
// when there is one, and remembers the chosen path as the next proposed name. A cancelled dialog
// gives nullopt.
std::optional<std::string> AskForFile(ConfigState& state, Host& host, bool save) {
  if (state.initialFolder.empty()) state.initialFolder = ProgramFolder();
  FileDialogRequest request;
  request.save = save;
  request.title = save ? "Save As" : "Open";
  request.filter = kConfigFilter;
  // Next to the file being worked on, when there is one.
  const std::filesystem::path current(state.currentFile);
  request.initialFolder =
      current.has_parent_path() ? current.parent_path().string() : state.initialFolder;
  request.fileName = state.dialogFileName;
  std::optional<std::string> path = host.FileDialog(request);
  if (path) state.dialogFileName = *path;
  return path;
}

void ReportError(Host& host, const std::string& error) {
  host.MessageBox(error, kLabelName, MsgIcon::Critical, MsgButtons::Ok);
}

}  // namespace

bool OpenConfig(Panel& panel, ConfigState& state, Host& host) {
  const std::optional<std::string> path = AskForFile(state, host, false);
  // A cancelled dialog returns false before any load, leaving the state untouched.
  return path && OpenConfigPath(panel, state, host, *path);
}

bool OpenConfigPath(Panel& panel, ConfigState& state, Host& host, const std::string& path) {
  std::string error;
  if (!LoadConfigFile(panel, state, path, &error)) {
    ReportError(host, error);
    return false;
  }
  // Set only after a successful load, so a failed open keeps the previous current file.
  state.currentFile = path;
  return true;
}

namespace {

bool WriteTo(Panel& panel, ConfigState& state, Host& host, const std::string& path) {
  std::string error;
  if (!WriteConfigFile(panel, path, &error)) {
    ReportError(host, error);
    return false;
  }
  // Set only after a successful write, so a failed Save as leaves Save aimed at the earlier file.
  state.currentFile = path;
  // The caption names the file that File > Save writes from now on.
  panel.SetLabel("caption", OpenedCaption(path));
  return true;
}

}  // namespace

bool SaveConfigAs(Panel& panel, ConfigState& state, Host& host) {
  const std::optional<std::string> path = AskForFile(state, host, true);
  return path && WriteTo(panel, state, host, *path);
}

bool SaveConfig(Panel& panel, ConfigState& state, Host& host) {
  if (state.currentFile.empty()) return SaveConfigAs(panel, state, host);
  return WriteTo(panel, state, host, state.currentFile);
}

// Yes goes through Save as with its dialog rather than writing the current file. Only a completed
// save or No returns true; Cancel, and Ok if it ever came back, return false.
bool AskSaveChanges(Panel& panel, ConfigState& state, Host& host) {
  switch (host.MessageBox("Save changes ?", "", MsgIcon::None, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      return SaveConfigAs(panel, state, host);
    case MsgResult::No:
      return true;
    case MsgResult::Ok:
    case MsgResult::Cancel:
      break;
  }
  return false;
}

std::string ProgramFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // On Linux, /proc/self/exe links to the running executable. If that fails, the working directory
  // is used, and an empty string when both fail.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path().string();
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : cwd.string();
}

bool ConfirmExit(Panel& panel, ConfigState& state, Host& host) {
  // Any ConfigDirty value other than -1 lets the program end without asking.
  if (panel.ConfigDirty != -1) return true;
  return AskSaveChanges(panel, state, host);
}

}  // namespace rfreg
