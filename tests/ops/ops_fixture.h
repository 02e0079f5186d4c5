// SPDX-License-Identifier: GPL-3.0-or-later
// The operations against the in-process simulated board, with a host that records
// what the window would have been asked to do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "link/sim_link.h"
#include "model/panel.h"
#include "ops/operations.h"
#include "sim/board.h"

namespace rfreg::testing {

struct Box {
  std::string text;
  std::string title;
  MsgIcon icon;
  bool operator==(const Box&) const = default;
};

class RecordingHost : public QuietHost {
 public:
  std::vector<Box> boxes;
  // "busy 1", "main 0", "progress 60", "fifo write 0", ... in the order asked.
  std::vector<std::string> events;
  std::function<void()> onPump;
  std::optional<std::string> dialogAnswer;
  std::vector<FileDialogRequest> dialogs;

  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    boxes.push_back({text, title, icon});
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
    dialogs.push_back(request);
    return dialogAnswer;
  }
  void SetBusy(bool busy) override { events.push_back(std::string("busy ") + (busy ? "1" : "0")); }
  void SetPolling(bool polling) override {
    events.push_back(std::string("poll ") + (polling ? "1" : "0"));
  }
  void SetMainWindowEnabled(bool on) override {
    events.push_back(std::string("main ") + (on ? "1" : "0"));
  }
  void ShowProgress(bool visible) override {
    events.push_back(std::string("progress window ") + (visible ? "1" : "0"));
  }
  void SetProgress(int percent) override {
    events.push_back("progress " + std::to_string(percent));
  }
  void SetFifoButtonEnabled(bool write, bool enabled) override {
    events.push_back(std::string("fifo ") + (write ? "write " : "read ") + (enabled ? "1" : "0"));
  }
  void Pump() override {
    if (onPump) onPump();
  }
};

class OpsTest : public ::testing::Test {
 protected:
  // Attaches a simulated board with `options` and finds it as Auto Scan would.
  void Connect(sim::Options options = {}) {
    board = std::make_unique<sim::Board>(std::move(options));
    ops.AutoScan({"sim"}, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(*board);
      if (!link->Open(name)) return nullptr;
      return link;
    });
    ASSERT_TRUE(ops.link().DeviceFound);
    scanFrames = board->FrameCount();
    host.boxes.clear();
    host.events.clear();
  }

  // Frames the board received since the scan, '$' to CR.
  std::vector<std::string> Frames() const {
    if (!board) return {};
    auto all = board->FramesReceived();
    return {all.begin() + static_cast<std::ptrdiff_t>(scanFrames), all.end()};
  }
  // The expected frames with their closing CR.
  static std::vector<std::string> Cr(std::vector<std::string> frames) {
    for (auto& f : frames) f += '\r';
    return frames;
  }
  void ForgetFrames() { scanFrames = board->FrameCount(); }

  int Id(const std::string& name) const { return panel.Find(name); }
  void SetText(const std::string& name, const std::string& text) { panel.SetText(Id(name), text); }
  void SetOption(const std::string& name, int option) { panel.SetOption(Id(name), option); }

  // The board first: the link that the operations keep refers to it.
  std::unique_ptr<sim::Board> board;
  Document document;
  Panel& panel = document.panel();
  RecordingHost host;
  Operations ops{panel, host};
  size_t scanFrames = 0;
};

}  // namespace rfreg::testing
