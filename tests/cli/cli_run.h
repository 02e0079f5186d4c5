// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli run as a user runs it, with chosen environment settings, in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace rfreg::testing {

using CliOutcome = ProgramRun;

// rfreg-cli ARGS with `env` ("NAME=value" each) set for it, waited for.
inline CliOutcome RunCli(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
  ProgramStart start;
  start.command = {RFREG_CLI_PATH};
  start.command.insert(start.command.end(), args.begin(), args.end());
  start.env = env;
  return RunProgram(std::move(start));
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class CliFolder : public ::testing::Test {
 protected:
  CliFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("rfreg_cli_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~CliFolder() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // rfreg-cli ARGS with `env` ("LC_ALL=C") set for it.
  CliOutcome Cli(const std::vector<std::string>& args, const std::string& env = "") const {
    return RunCli(args, env.empty() ? std::vector<std::string>{} : std::vector{env});
  }

  std::filesystem::path dir;
};

}  // namespace rfreg::testing
