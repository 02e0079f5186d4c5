// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The parent's environment, which Environment copies for the child.
extern char** environ;

namespace rfreg::testing {
namespace {

// The test's environment with `extra` ("NAME=value") set over it.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its '='. For example, an extra "HOME=/b" replaces "HOME=/a" but leaves
    // "HOMEDIR=/c" alone; the extras are then appended at the end.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.starts_with(name);
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

// The pointers point into `strings`' own buffers, so those strings must outlive the returned
// vector and stay unchanged. The final null ends argv or envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Appends what one read of `fd` gives; false at its end.
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  // An interrupted read is not the end of the stream; the caller simply polls again.
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

// Resetting the descriptor to -1 keeps Finish and the destructor from closing the same descriptor
// twice.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Program::Program(ProgramStart start) {
  if (start.command.empty()) return;
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (start.outputFile.empty()) {
    // O_CLOEXEC keeps the read ends out of the child. After exec the child keeps only the
    // duplicated stdout and stderr, which dup2 leaves inheritable.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      for (int fd : {out[0], out[1], err[0], err[1]}) {
        if (fd >= 0) ::close(fd);
      }
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  } else {
    // With an output file, stderr is duplicated from the newly opened stdout. out_ and err_ stay
    // -1, so ReadLine returns nullopt and Finish collects nothing.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, start.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  if (!start.workingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, start.workingDir.c_str());
  }
  std::vector<std::string> env = Environment(start.env);
  std::vector<char*> argv = Pointers(start.command);
  std::vector<char*> envp = Pointers(env);
  const char* path = start.command.front().c_str();

  bool spawned = false;
  if (start.realTime) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
    posix_spawnattr_setschedpolicy(&attributes, SCHED_FIFO);
    posix_spawnattr_setschedparam(&attributes, &lowest);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSCHEDULER);
    spawned = posix_spawn(&pid_, path, &actions, &attributes, argv.data(), envp.data()) == 0;
    posix_spawnattr_destroy(&attributes);
  }
  if (!spawned) {
    spawned = posix_spawn(&pid_, path, &actions, nullptr, argv.data(), envp.data()) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) pid_ = -1;
  // The parent closes its write ends so that its reads see end of file once the child exits.
  if (out[1] >= 0) ::close(out[1]);
  if (err[1] >= 0) ::close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

Program::~Program() {
  Stop();
  CloseFd(out_);
  CloseFd(err_);
}

// Lines already buffered are served first. The deadline covers the whole call, not each poll. Text
// after the last newline stays buffered until its newline arrives or Finish takes it.
std::optional<std::string> Program::ReadLine(std::chrono::milliseconds hangGuard) {
  const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
  for (;;) {
    const size_t end = outText_.find('\n', nextLine_);
    if (end != std::string::npos) {
      std::string line = outText_.substr(nextLine_, end - nextLine_);
      nextLine_ = end + 1;
      return line;
    }
    if (out_ < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    pollfd fd{out_, POLLIN, 0};
    // The cast truncates to whole milliseconds, and the +1 rounds up, so a remainder under 1 ms
    // does not become a zero-timeout poll.
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) {
      return std::nullopt;
    }
    if (!ReadSome(out_, outText_)) return std::nullopt;
  }
}

ProgramRun Program::Finish() {
  ProgramRun run;
  // A program that never started gives the default run, with code -1 and empty outputs.
  if (pid_ <= 0) return run;
  // Moving the whole buffer means `out` also holds the lines ReadLine has already returned, as
  // well as any unfinished tail.
  run.out = std::move(outText_);
  outText_.clear();
  nextLine_ = 0;
  while (out_ >= 0 || err_ >= 0) {
    // poll ignores a negative descriptor, so a stream that has already closed simply drops out.
    // The loop ends once both streams have reached end of file.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0 && !ReadSome(out_, run.out)) CloseFd(out_);
    if (fds[1].revents != 0 && !ReadSome(err_, run.err)) CloseFd(err_);
  }
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A program ended by a signal reports -1, not an exit code.
  run.code = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  return run;
}

void Program::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

void Program::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // This blocks until the child is reaped; waitpid is retried only when a signal interrupts it.
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

bool Program::Ended() {
  if (pid_ <= 0) return true;
  // WNOHANG makes waitpid return 0 while the child still runs, so the call never blocks.
  if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

// Finish reaps the child first, so the destructor's Stop finds pid_ at -1 and sends no signal.
ProgramRun RunProgram(ProgramStart start) {
  Program program(std::move(start));
  return program.Finish();
}

}  // namespace rfreg::testing
