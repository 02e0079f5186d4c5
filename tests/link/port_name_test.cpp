// SPDX-License-Identifier: GPL-3.0-or-later
// Port names given by the user: a bare name is a device, a file is named as a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/ports.h"

namespace rfreg {
namespace {

namespace fs = std::filesystem;

// A file in the working folder named like a device is never opened for the bare name:
// in a shared folder another user may have put it there to pose as a board.
TEST(ResolvePortName, BareNamesAreDevicesAndFilesAreNamedAsPaths) {
  const fs::path before = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "rfreg_port_names";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "board").put('x');
  std::ofstream(dir / "ttyUSB0").put('x');
  std::ofstream(dir / "sub" / "board").put('x');
  fs::create_symlink("/nonexistent/pty", dir / "dangling");
  fs::current_path(dir);
  const std::string here = fs::current_path().string();

  const struct {
    const char* given;
    std::string opened;
  } cases[] = {
      {"board", "/dev/board"},
      {"ttyUSB0", "/dev/ttyUSB0"},  // not the file ttyUSB0 here
      {"./board", here + "/board"},
      {"./ttyUSB0", here + "/ttyUSB0"},
      {"sub/board", here + "/sub/board"},
      {"sub/../board", here + "/board"},
      {"./dangling", here + "/dangling"},  // a simulator's link that waits for its pty
      {"pts/3", here + "/pts/3"},
      {"/dev/ttyS0", "/dev/ttyS0"},
      {"tcp://localhost:2000", "tcp://localhost:2000"},
      {"rfc2217://[::1]:2000", "rfc2217://[::1]:2000"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.given), c.opened) << c.given;

  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rfreg
