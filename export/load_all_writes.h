// SPDX-License-Identifier: GPL-3.0-or-later
// The register writes Load All sends for a set of settings, and the ID code that
// Write ID sends after them, worked out without a board.
#pragma once

#include <cstdint>
#include <vector>

#include "export/snapshot.h"

namespace rfreg {

struct RegisterWrite {
  uint8_t address;
  uint16_t value;              // a 16-bit write
  std::vector<uint8_t> bytes;  // a byte write, in wire order (then `value` is 0)
  const RegisterDesc* page;    // the byte-string page a byte write carries; else nullptr
};

// Every register write of Load All in its order: the main registers below the page
// windows, each page with its page select first, the main registers above.
std::vector<RegisterWrite> LoadAllWrites(const Snapshot& s);

// The ID code bytes Write ID sends, the high byte first, as many as the ID length
// field says.
std::vector<uint8_t> IdCodeBytes(const Snapshot& s);

}  // namespace rfreg
