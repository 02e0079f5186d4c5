// SPDX-License-Identifier: GPL-3.0-or-later
// A started-up panel, a scratch folder and a host whose answers are scripted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "document/document.h"
#include "model/host.h"
#include "tests/support/file_bytes.h"

namespace rfreg {

// Each test gets its own Document, built as a member before the test body runs, and a scratch
// folder named after the suite and the test. Two tests therefore never share panel state or files.
class StartedPanel : public ::testing::Test {
 protected:
  StartedPanel() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("rfreg_config_" + std::string(info->test_suite_name()) + "_" + info->name());
    // Anything left from an earlier run of the same test is cleared first, so Entries() lists only
    // what this run made.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~StartedPanel() override {
    std::error_code ec;
    // Owner rights are given back first because a test may leave a subfolder read-only, and
    // remove_all could not delete its entries. The error_code overloads keep the destructor from
    // throwing.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  int Id(const std::string& name) const { return panel.Find(name); }
  void Text(const std::string& name, const std::string& text) { panel.SetText(Id(name), text); }
  const std::string& TextOf(const std::string& name) const { return panel.Get(name).text; }

  static std::string Slurp(const std::string& path) { return FileBytes(path); }
  static void Spit(const std::string& path, const std::string& bytes) {
    PutFileBytes(path, bytes);
  }
  // Names in the scratch folder, to see that no temporary file stays behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare against sorted
    // literals.
    std::sort(names.begin(), names.end());
    return names;
  }

  // document must stay declared above panel and state: members are built in declaration order, and
  // both references bind into it.
  Document document;
  Panel& panel = document.panel();
  ConfigState& state = document.config();
  std::filesystem::path dir;
};

// Lines joined with CR LF after each.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  // Every line, the last included, gets its own CR LF, so {"a","b"} gives "a\r\nb\r\n" and an
  // empty vector gives "".
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The arguments of one MessageBox call, kept so a test can check what was shown.
struct ShownMessage {
  std::string text;
  std::string title;
  MsgIcon icon;
  MsgButtons buttons;
};

// Answers message boxes and file dialogs from queues; an empty queue cancels.
class ScriptedHost : public Host {
 public:
  // Both queues are consumed front first, one entry per call.
  std::deque<MsgResult> answers;
  std::deque<std::optional<std::string>> files;
  std::vector<ShownMessage> messages;
  std::vector<FileDialogRequest> dialogs;

  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    messages.push_back({text, title, icon, buttons});
    // With nothing queued, an Ok-only box answers Ok and any other button set answers Cancel.
    if (answers.empty()) return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
    dialogs.push_back(request);
    // A queued nullopt cancels one dialog, just as an empty queue does.
    if (files.empty()) return std::nullopt;
    std::optional<std::string> f = files.front();
    files.pop_front();
    return f;
  }
};

}  // namespace rfreg
