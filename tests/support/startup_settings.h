// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a freshly started editor, written out once: the 124 lines of the
// settings file it saves, and the register image those lines hold. Tests of the
// start-up state, the file writer and rfreg-cli's defaults all compare with this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rfreg::testing {

inline const std::vector<std::string>& StartupFileLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l = {"12.8,12", "12.8,12", "433.2,432"};
    l.insert(l.end(), 8, "00");  // ID code
    // Main registers 0x00-0x0F.
    for (const char* v : {"32", "33", "55296", "0", "1568", "36", "0", "0", "0", "0", "6288",
                          "20491", "0", "2", "0", "0"})
      l.push_back(v);
    // Page A 0-15: TX I, FIFO (FEP 63, FPM 1), CODE (PML 1, IDL 1, whitening seed 0x25).
    l.push_back("5440");
    l.insert(l.end(), 12, "0");
    for (const char* v : {"16447", "4741", "0"}) l.push_back(v);
    // Page B cells 0-31.
    for (const char* v : {"55", "0", "0", "6144"}) l.push_back(v);
    l.insert(l.end(), 28, "0");
    // The byte-string pages' boxes: 16 + 16 + 17.
    l.insert(l.end(), 16 + 16 + 17, "00");
    return l;
  }();
  return lines;
}

// Where each register group starts among the file lines.
inline constexpr size_t kStartupMainLine = 11;
inline constexpr size_t kStartupPageALine = 27;
inline constexpr size_t kStartupPageBLine = 43;

// The start-up value of cell `n` of a group, as the file holds it.
inline int32_t StartupCell(size_t firstLine, size_t n) {
  return std::stoi(StartupFileLines().at(firstLine + n));
}

}  // namespace rfreg::testing
