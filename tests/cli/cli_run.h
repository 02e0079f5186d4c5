// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli run as a user runs it, with chosen environment settings, in a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rfreg::testing {

struct CliOutcome {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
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
    std::string cmd = env.empty() ? "" : "env " + env + " ";
    cmd += ShellQuoted(RFREG_CLI_PATH);
    for (const std::string& a : args) cmd += " " + ShellQuoted(a);
    cmd += " >" + ShellQuoted(Path("stdout")) + " 2>" + ShellQuoted(Path("stderr"));
    const int status = std::system(cmd.c_str());
    CliOutcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = FileBytes(Path("stdout"));
    r.err = FileBytes(Path("stderr"));
    return r;
  }

  std::filesystem::path dir;
};

}  // namespace rfreg::testing
