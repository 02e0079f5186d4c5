// SPDX-License-Identifier: GPL-3.0-or-later
// Register values back into control states (the configuration file decode).
#pragma once

#include <array>
#include <cstdint>

#include "model/panel.h"

namespace rfreg {

// Register values as read from the last configuration file.
struct FileRegisters {
  std::array<int32_t, 16> FileMainReg{};
  std::array<int32_t, 16> FilePageAReg{};
  std::array<int32_t, 32> FilePageBReg{};
};

// Sets every field control of every decoded register from the file values; the
// controls' events then rebuild the image and the lists. A value a control cannot
// take (PGBS 16-31, a top field beyond its options) leaves that control as it is and
// the decode goes on with the next one.
void UpdateReg(Panel& panel, const FileRegisters& file);

}  // namespace rfreg
