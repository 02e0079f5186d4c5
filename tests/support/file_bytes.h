// SPDX-License-Identifier: GPL-3.0-or-later
// A file's bytes, read and written whole, for tests that set up or check files.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace rfreg {

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void PutFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace rfreg
