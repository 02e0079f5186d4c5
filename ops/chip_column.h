// SPDX-License-Identifier: GPL-3.0-or-later
// The chip column beside the register lists: what the chip was last seen to hold, row
// by row, a marker where it differs from the image in a field it tells, and a tool tip
// naming those fields with both values decoded and the time the row was seen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ops/chip_state.h"
#include "ops/load_all_plan.h"

namespace rfreg {

enum class ChipCellState {
  None,     // a row without a register of its own (the page windows, the ID/FIFO row)
  Unknown,  // nothing seen yet, or the chip may have changed it since
  Same,     // no field the chip state tells differs from the image
  Differs,  // a field differs
};

inline constexpr char kChipNotKnown[] = "not yet known";
inline constexpr char kChipDiffersMarker[] = "\xE2\x89\xA0";  // U+2260 NOT EQUAL TO

struct ChipCell {
  ChipCellState state = ChipCellState::None;
  std::string text;     // "0x0020", "0x010203", "16 bytes", "not yet known", or ""
  std::string marker;   // kChipDiffersMarker where the row differs, else ""
  std::string toolTip;  // lines joined by "\n"; "" for a row without a register
  bool operator==(const ChipCell&) const = default;
};

// One row: the image's cell, the bytes a write of a byte-string page would send now
// (ignored for other rows), and what the chip holds.
ChipCell ChipColumnCell(const RegisterDesc& r, int64_t image, std::span<const uint8_t> imageBytes,
                        const ChipRow& chip);

// Every row of `group`'s list, in list order, for the settings `settings`.
std::vector<ChipCell> ChipColumn(Group group, const LoadAllSettings& settings,
                                 const ChipState& chip);

}  // namespace rfreg
