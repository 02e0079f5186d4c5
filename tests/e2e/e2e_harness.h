// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-sim started on a pseudo-terminal with a frame trace, and rfreg-cli runs
// against it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// Starts `program args...` with stdout and stderr into files; -1 when it did not start.
inline pid_t Spawn(const std::vector<std::string>& command, const std::string& out,
                   const std::string& err) {
  std::vector<std::string> all = command;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;
};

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
  std::vector<std::string> Frames() const {
    std::vector<std::string> frames;
    std::istringstream in(ReadText(trace_));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" > ");
      if (at == std::string::npos) continue;
      frames.push_back(Unescape(line.substr(at + 3)));
    }
    return frames;
  }
  // Frames received since `mark` (a count from an earlier Frames().size()).
  std::vector<std::string> FramesSince(size_t mark) const {
    auto all = Frames();
    if (mark > all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
  }

  // rfreg-cli COMMAND ARGS... --port LINK, waited for.
  CliRun Cli(std::vector<std::string> args) const {
    std::vector<std::string> command = {RFREG_CLI_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back("--port");
    command.push_back(link_);
    CliRun run;
    const pid_t pid = Spawn(command, dir_ + "/cli.out", dir_ + "/cli.err");
    if (pid <= 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(dir_ + "/cli.out");
    run.err = ReadText(dir_ + "/cli.err");
    return run;
  }

 private:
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
