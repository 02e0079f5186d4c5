// SPDX-License-Identifier: GPL-3.0-or-later
// Port names given by the user: a file in the working folder wins over /dev.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/ports.h"

namespace rfreg {
namespace {

namespace fs = std::filesystem;

TEST(ResolvePortName, FilesInTheWorkingFolderElseDeviceNames) {
  const fs::path before = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "rfreg_port_names";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "board").put('x');
  std::ofstream(dir / "sub" / "board").put('x');
  fs::create_symlink("/nonexistent/pty", dir / "dangling");
  fs::current_path(dir);
  const std::string here = fs::current_path().string();

  const struct {
    const char* given;
    std::string opened;
  } cases[] = {
      {"board", here + "/board"},
      {"./board", here + "/board"},
      {"sub/board", here + "/sub/board"},
      {"sub/../board", here + "/board"},
      {"dangling", here + "/dangling"},  // a simulator's link that waits for its pty
      {"ttyUSB0", "ttyUSB0"},            // no such file here: the device /dev/ttyUSB0
      {"pts/3", "pts/3"},
      {"/dev/ttyS0", "/dev/ttyS0"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.given), c.opened) << c.given;

  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rfreg
