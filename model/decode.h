// SPDX-License-Identifier: GPL-3.0-or-later
// Register values back into control states (the configuration file decode).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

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

// The value of a register as the decode reads it (a file's, or a value typed in).
using DecodeCell = std::function<int64_t(const RegisterDesc& r)>;

// The decode of one register: every field control of `r` set from `cell` (the bits a
// field has in other registers come from their cells), then one run of the register's
// rule, so that its cell is the encoding of the decoded controls.
void DecodeRegisterFields(Panel& panel, const RegisterDesc& r, const DecodeCell& cell);
// One field's control alone, the field being field `field` of `r`.
void DecodeField(Panel& panel, const RegisterDesc& r, size_t field, const DecodeCell& cell);

}  // namespace rfreg
