// SPDX-License-Identifier: GPL-3.0-or-later
// Where a field's bits lie, as data: its runs of bits, the most significant first.
// One Extract/Insert pair turns register cells into a field value and back for every
// layer, so that a field split over two registers (MRCT) or over two places of one
// (ETH) needs no code of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rfreg {

// Bits hi..lo of one register cell: the field's own register, or the register `cell`
// names by its id ("PB05").
struct BitRun {
  int hi;
  int lo;
  std::string_view cell = {};

  [[nodiscard]] constexpr int Width() const { return hi - lo + 1; }
  [[nodiscard]] constexpr bool Own() const { return cell.empty(); }
};

// How a field at the top of its register (one run, high bit 15) treats the bits above
// bit 15 of a wider cell: as its own (the established rule for page selects and the
// file decode), or not at all (the 24-bit Btn CMD row, the bits as the chip sees them).
enum class TopBits { Own, Masked };

// One run in the field's own register reaching bit 15 owns every bit above it too.
[[nodiscard]] constexpr bool OwnsTop(std::span<const BitRun> runs, TopBits top) {
  return top == TopBits::Own && runs.size() == 1 && runs[0].Own() && runs[0].hi == 15;
}

// The bits of `run` in its cell.
[[nodiscard]] constexpr int64_t RunMask(const BitRun& run) {
  return ((int64_t{1} << run.Width()) - 1) << run.lo;
}

// The field's value: its runs read from their cells and put side by side, the first
// run the most significant. `cell(run)` gives the value of the cell a run lies in.
template <class CellOf>
[[nodiscard]] int64_t Extract(std::span<const BitRun> runs, CellOf&& cell,
                              TopBits top = TopBits::Masked) {
  if (OwnsTop(runs, top)) return static_cast<int64_t>(cell(runs[0])) / (int64_t{1} << runs[0].lo);
  int64_t value = 0;
  for (const BitRun& run : runs) {
    const auto bits = (static_cast<int64_t>(cell(run)) & RunMask(run)) >> run.lo;
    value = (value << run.Width()) | bits;
  }
  return value;
}

// The inverse: `value` placed into the runs' bits of their cells, the other bits of
// those cells kept. `cell(run)` gives a reference to the cell a run lies in.
template <class CellOf>
void Insert(std::span<const BitRun> runs, int64_t value, CellOf&& cell,
            TopBits top = TopBits::Masked) {
  for (size_t i = runs.size(); i-- > 0;) {
    const BitRun& run = runs[i];
    auto& target = cell(run);
    using Cell = std::remove_reference_t<decltype(target)>;
    const int64_t mask = OwnsTop(runs, top) ? ~((int64_t{1} << run.lo) - 1) : RunMask(run);
    const int64_t part = (value << run.lo) & mask;
    target = static_cast<Cell>((static_cast<int64_t>(target) & ~mask) | part);
    value >>= run.Width();
  }
}

// The bits of a field's value that land in the field's own register (`cell` empty) or
// in the register named `cell`, as a number to add to that register's value.
[[nodiscard]] int64_t PlaceIn(std::span<const BitRun> runs, int64_t value, std::string_view cell);

// Bits in all runs: a text box holds values up to 2^width - 1.
[[nodiscard]] int RunsWidth(std::span<const BitRun> runs);

// "b[15][8:7]", "b[10:5]", "b[8]": the runs in the field's own register.
[[nodiscard]] std::string BitLabelOf(std::span<const BitRun> runs);
// "15,8:7", "10:5", "8": the same runs without the brackets.
[[nodiscard]] std::string BitListOf(std::span<const BitRun> runs);

}  // namespace rfreg
