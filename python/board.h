// SPDX-License-Identifier: GPL-3.0-or-later
// One board as a Python script holds it: its link (a port, a network port or the
// in-process simulated board), its operations and the settings they last ran with.
// Waits run with the GIL released; failures come back as rfreg.BoardError.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "ops/exchange_decode.h"
#include "ops/link_test.h"
#include "ops/operations.h"
#include "python/link_thread.h"
#include "sim/board.h"

namespace rfreg::python {

// Message boxes of a program without a window: kept, so that an error can say what
// the box said; the default answer taken.
class ScriptHost : public QuietHost {
 public:
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  std::vector<std::string> messages;
};

class Board {
 public:
  // Opens `port` and greets the board as Auto Scan does; rfreg.BoardError when no board
  // answers. `trace`: a file that gets every frame and reply, as rfreg-cli --trace writes it.
  Board(const std::string& port, const std::optional<std::string>& trace);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Closes the port; RuntimeError while another thread's command runs.
  void Close();
  bool Closed() const { return !open_; }
  std::string Port() const { return port_; }
  // What the last command left; RuntimeError while another thread's command runs (its
  // link thread writes them meanwhile). Readable after Close.
  std::string Log();
  std::string Status();
  std::string Connection();

  // Each returns what rfreg-cli --json gives for the command, or raises.
  nlohmann::ordered_json LoadAll(const Document& settings);
  nlohmann::ordered_json InitRf(const Document& settings);
  std::vector<nlohmann::ordered_json> Sweep(const Document& settings,
                                            const std::vector<double>& frequencies);
  // `settings` nullptr: the start-up settings, as rfreg-cli without --config.
  nlohmann::ordered_json Read(const RegisterDesc& r, const Document* settings);
  void Write(const RegisterDesc& r, const Document& settings);
  nlohmann::ordered_json ReadStatus(const Document* settings);
  // A row of the command table that brings nothing back; `settings` for one that reads them.
  void RunCommand(const Command& command, const Document* settings);
  std::vector<uint8_t> IdRead(const Document* settings);
  void FifoWrite(const std::vector<uint8_t>& data);
  void FifoWriteFile(const std::string& path);
  std::vector<uint8_t> FifoRead();
  // For the module's own tests: a command whose job throws std::runtime_error(`what`)
  // on the link thread, as a fault inside any command would.
  void RaiseOnLinkThread(const std::string& what);

  // The link test from `tx` to `rx`, as rfreg-cli link-test runs it: its --json result.
  // ValueError for settings that cannot carry the packets (before any frame);
  // rfreg.BoardError, the result so far attached, when a board failed; Ctrl+C stops
  // it after the packet in progress.
  static nlohmann::ordered_json LinkTest(Board& tx, Board& rx, const LinkTestOptions& options,
                                         const Document* txSettings, const Document* rxSettings);

 private:
  class Use;
  // The settings a command reads become this board's, as --config gives them to the
  // CLI; nullptr gives the start-up settings.
  void TakeSettings(const Document* settings);
  // Runs `job` on the link's thread and waits for its completion without the GIL. A
  // signal ends the wait for its Python handler to run; when that raises (Ctrl+C),
  // the command stops before its next frame and the exception is kept for the end.
  // What the job threw is thrown here, unless a Ctrl+C is kept.
  void OnLinkThread(const std::function<void()>& job);
  // The same, with `stop` set at a signal instead of the frames' stop request.
  void OnLinkThread(const std::function<void()>& job, std::atomic<bool>& stop);
  // Closes the port on its thread.
  void CloseLink();
  // Runs `operation` on the link's thread; then raises what a Ctrl+C left behind.
  template <class Fn>
  void Run(Fn&& operation);
  // rfreg.BoardError (with `summary`) when the operation failed.
  void Check(const std::string& command, const nlohmann::ordered_json& summary = nullptr);
  // Log and status for this board's own use, on the thread that holds the board.
  std::string LogText() const { return document_.panel().Log(); }
  std::string StatusText() const { return document_.panel().Status(); }
  [[noreturn]] void RaiseFailure(const std::string& command, const nlohmann::ordered_json& summary);
  void OnTrace(TraceDirection direction, const Bytes& bytes);

  std::string port_;
  std::unique_ptr<sim::Board> simBoard_;
  std::ofstream trace_;
  Document document_;
  const Document startUp_;
  ScriptHost host_;
  Operations ops_;
  std::atomic<bool> open_{false};
  std::atomic<bool> inUse_{false};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // The exchanges of the operation running, for the frame an error names.
  ExchangeDecoder decoder_;
  std::vector<Exchange> exchanges_;
  uint64_t firstRow_ = 0;  // the decoder's row of the operation's first exchange
  uint64_t nextRow_ = 0;
  // A Ctrl+C (or another signal's exception) seen during a wait, raised at its end.
  std::unique_ptr<pybind11::error_already_set> pending_;
  std::atomic<bool> stop_{false};
  // Last: it ends first, before the operations its jobs use.
  LinkThread thread_;
};

}  // namespace rfreg::python
