// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-sim started on a pseudo-terminal with a frame trace, and rfreg-cli runs
// against it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/sim_process.h"

namespace rfreg::testing {

inline std::string TempDirectory() {
  std::string pattern = ::testing::TempDir() + "/rfreg-e2e-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : ::testing::TempDir();
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using CliRun = ProgramRun;

// rfreg-cli ARGS...
inline ProgramStart CliStart(const std::vector<std::string>& args) {
  ProgramStart start;
  start.command = {RFREG_CLI_PROGRAM};
  start.command.insert(start.command.end(), args.begin(), args.end());
  return start;
}

// rfreg-cli ARGS..., waited for.
inline CliRun RunCli(const std::vector<std::string>& args) {
  return RunProgram(CliStart(args));
}

// The simulated board: rfreg-sim --link DIR/board --trace DIR/trace OPTIONS.
class SimBoard {
 public:
  explicit SimBoard(const std::vector<std::string>& options = {})
      : dir_(TempDirectory()), link_(dir_ + "/board"), trace_(dir_ + "/trace") {
    std::vector<std::string> args = {"--link", link_, "--trace", trace_};
    args.insert(args.end(), options.begin(), options.end());
    process_ = std::make_unique<SimProcess>(RFREG_SIM_PROGRAM, args);
  }
  ~SimBoard() {
    process_.reset();  // stops the board before its folder goes
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SimBoard(const SimBoard&) = delete;
  SimBoard& operator=(const SimBoard&) = delete;

  // The pty path on the board's first line says it is serving.
  bool Ready() const { return !process_->Path().empty(); }
  const std::string& Link() const { return link_; }
  const std::string& Dir() const { return dir_; }

  // Every frame the board received so far, '$' to CR, from the trace.
  std::vector<std::string> Frames() const { return Lines(" > "); }
  // Every reply the board sent so far, from the trace.
  std::vector<std::string> Replies() const { return Lines(" < "); }
  // Frames received since `mark` (a count from an earlier Frames().size()).
  std::vector<std::string> FramesSince(size_t mark) const {
    auto all = Frames();
    if (mark > all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
  }

  // rfreg-cli COMMAND ARGS... --port LINK, waited for.
  CliRun Cli(std::vector<std::string> args) const {
    args.push_back("--port");
    args.push_back(link_);
    return RunCli(args);
  }

 private:
  // The bytes of the trace lines in one direction; a note after them (a flipped bit)
  // is left out: the bytes never hold a blank.
  std::vector<std::string> Lines(std::string_view direction) const {
    std::vector<std::string> out;
    std::istringstream in(ReadText(trace_));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(direction);
      if (at == std::string::npos) continue;
      const std::string bytes = line.substr(at + 3);
      out.push_back(Unescape(bytes.substr(0, bytes.find(' '))));
    }
    return out;
  }

  static std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
        out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  std::string dir_, link_, trace_;
  std::unique_ptr<SimProcess> process_;
};

// The scan every rfreg-cli board command starts with.
inline const std::vector<std::string> kScanFrames = {"$T\r", "$D1\r"};

inline std::vector<std::string> WithCr(std::vector<std::string> frames) {
  for (auto& f : frames) f += '\r';
  return frames;
}

}  // namespace rfreg::testing
