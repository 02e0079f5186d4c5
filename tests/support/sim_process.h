// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the rfreg-sim program on a pty for end-to-end tests and benchmarks; the
// program stops (SIGTERM) when the object goes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace rfreg::testing {

class SimProcess {
 public:
  // Starts `program` with `args` and waits for the pty path it prints once it
  // serves it; Path() is that path, "" when it did not start or ended without one.
  SimProcess(const std::string& program, const std::vector<std::string>& args)
      : process_(Board(program, args)) {
    // Only a hang guard: the line comes as soon as the pty is served.
    if (process_.Started()) path_ = process_.ReadLine(std::chrono::seconds(60)).value_or("");
  }

  const std::string& Path() const { return path_; }

 private:
  static ProgramStart Board(const std::string& program, const std::vector<std::string>& args) {
    ProgramStart start;
    start.command = {program};
    start.command.insert(start.command.end(), args.begin(), args.end());
    start.realTime = true;
    return start;
  }

  Program process_;
  std::string path_;
};

}  // namespace rfreg::testing
