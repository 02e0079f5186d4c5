// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/file_bytes.h"

namespace rfreg {

// Each test gets a folder under the system temp folder, named after its suite and test. The folder
// is emptied before the test and removed after it.
class ScratchFolder : public ::testing::Test {
 protected:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("rfreg_files_" + std::string(info->test_suite_name()) + "_" + info->name());
    // Clearing first keeps files left behind by an earlier run out of EntryCount.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ScratchFolder() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing in the destructor.
    std::filesystem::remove_all(dir, ec);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static std::string Slurp(const std::string& path) { return FileBytes(path); }
  static void Spit(const std::string& path, const std::string& bytes) {
    PutFileBytes(path, bytes);
  }
  // Counts only the direct entries of the folder, not those in subfolders.
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }

  std::filesystem::path dir;
};

}  // namespace rfreg
