#include "ops/file_menu.h"

#include <filesystem>
#include <optional>
#include <string>

namespace rfreg {

namespace {

std::optional<std::string> AskForFile(ConfigState& state, Host& host, bool save) {
  if (state.initialFolder.empty()) state.initialFolder = ProgramFolder();
  FileDialogRequest request;
  request.save = save;
  request.title = save ? "Save As" : "Open";
  request.filter = kConfigFilter;
  request.initialFolder = state.initialFolder;
  request.fileName = state.dialogFileName;
  std::optional<std::string> path = host.FileDialog(request);
  if (path) state.dialogFileName = *path;
  return path;
}

void ReportError(Host& host, const std::string& error) {
  host.MessageBox(error, kLabelName, MsgIcon::Critical, MsgButtons::Ok);
}

}  // namespace

void OpenConfig(Panel& panel, ConfigState& state, Host& host) {
  const std::optional<std::string> path = AskForFile(state, host, false);
  if (!path) return;
  std::string error;
  if (!LoadConfigFile(panel, state, *path, &error)) ReportError(host, error);
}

bool SaveConfigAs(Panel& panel, ConfigState& state, Host& host) {
  const std::optional<std::string> path = AskForFile(state, host, true);
  if (!path) return false;
  std::string error;
  if (!WriteConfigFile(panel, *path, &error)) {
    ReportError(host, error);
    return false;
  }
  return true;
}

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
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path().string();
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : cwd.string();
}

bool ConfirmExit(Panel& panel, ConfigState& state, Host& host) {
  if (panel.ConfigDirty != -1) return true;
  return AskSaveChanges(panel, state, host);
}

}  // namespace rfreg
