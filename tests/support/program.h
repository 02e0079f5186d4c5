// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a program for a test, waiting for it and reading what it wrote: the
// command line, rfreg-sim, ser2net, a compiled header replay.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rfreg::testing {

struct ProgramStart {
  std::vector<std::string> command;  // the program's path, then its arguments
  std::vector<std::string> env;      // "NAME=value", over the test's own environment
  std::string workingDir;            // "" keeps the test's
  // stdout and stderr both into this file instead of pipes, for a program that runs
  // on beside the test and is never read to its end (ser2net).
  std::string outputFile;
  // The board side (rfreg-sim, ser2net) stands in for hardware that answers within
  // the host's reply time-outs however busy the host is: it runs first-in-first-out
  // where this user may ask for that, and as usual otherwise.
  bool realTime = false;
};

struct ProgramRun {
  int code = -1;  // the exit code; -1 when it did not start or a signal ended it
  std::string out;
  std::string err;
};

// A started program; a program still running when the object goes is sent SIGTERM
// and waited for.
class Program {
 public:
  explicit Program(ProgramStart start);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The next line of standard output, without its newline; nullopt at its end, or
  // when nothing came within `hangGuard`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds hangGuard);
  // Sends `signal` to a running program.
  void Signal(int signal);
  // Reads both outputs to their end and waits for the program to end; `out` holds
  // the lines ReadLine gave as well.
  ProgramRun Finish();
  // SIGTERM, then waits; nothing when it has ended already.
  void Stop();
  // True once the program has ended (reaped here); never blocks.
  bool Ended();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_;  // standard output read so far
  size_t nextLine_ = 0;  // where the line ReadLine gives next starts in it
  int status_ = 0;
};

// Runs the program to its end.
ProgramRun RunProgram(ProgramStart start);

}  // namespace rfreg::testing
