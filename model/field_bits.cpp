// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_bits.h"

namespace rfreg {

int64_t PlaceIn(std::span<const BitRun> runs, int64_t value, std::string_view cell) {
  int64_t wanted = 0, elsewhere = 0;
  // Runs in other cells write into a scratch value, so the result holds only the bits for `cell`.
  // For example, runs {3:0 in "PB05"} {5:0 own} with value 0x3FF and `cell` empty give 0x3F; the
  // top four bits go to the scratch value.
  Insert(runs, value, [&](const BitRun& run) -> int64_t& {
    return run.cell == cell ? wanted : elsewhere;
  });
  return wanted;
}

int RunsWidth(std::span<const BitRun> runs) {
  int width = 0;
  for (const BitRun& run : runs) width += run.Width();
  return width;
}

std::string BitListOf(std::span<const BitRun> runs) {
  std::string out;
  for (const BitRun& run : runs) {
    if (!run.Own()) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(run.hi);
    // A one-bit run prints as "8", a wider one as "10:5"; runs in other registers are skipped.
    if (run.lo != run.hi) out += ':' + std::to_string(run.lo);
  }
  return out;
}

std::string BitLabelOf(std::span<const BitRun> runs) {
  std::string out = "b";
  for (const BitRun& run : runs) {
    if (!run.Own()) continue;
    out += '[' + std::to_string(run.hi);
    if (run.lo != run.hi) out += ':' + std::to_string(run.lo);
    out += ']';
  }
  return out;
}

}  // namespace rfreg
