// SPDX-License-Identifier: GPL-3.0-or-later
// What the chip was last seen to hold, row by row (main registers, Page A, Page B):
// the word of the last successful read, or the image value (or bytes) of the last
// successful write. A row is unknown until then, and again after anything that may
// have changed it behind our back: a failed exchange on it, a reset, a lost board, a
// calibration.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/fields.h"
#include "model/readback_compare.h"

namespace rfreg {

struct ChipRow {
  bool known = false;
  // Which fields `value` tells: a write tells every field; a read only those that read
  // back as written, and the fields a write before it told stay known.
  ChipKnowledge knowledge = ChipKnowledge::ReadBack;
  int64_t value = 0;  // the row's cell as the image lays it out
  // A byte-string page: the bytes it was sent or read, in wire order. Known from a word
  // read alone (ReadBack), only the last two tell.
  std::vector<uint8_t> bytes;
  // Wall-clock time, since it is shown beside log lines and files the user compares
  // with other clocks; nothing is timed with it.
  std::chrono::system_clock::time_point at{};
};

class ChipState {
 public:
  // The row of register `r`; an unknown row for rows the table does not keep (the
  // ID/FIFO row).
  const ChipRow& Row(const RegisterDesc& r) const;

  // A write of `value` (the row's image cell) the board acknowledged.
  void Wrote(const RegisterDesc& r, int64_t value);
  // A byte-string page's bytes the board acknowledged.
  void WroteBytes(const RegisterDesc& r, std::span<const uint8_t> bytes);
  // A word read back from the row. Over a write, the fields and fieldless bits the
  // read shows replace the written ones. A byte-string page read as a word shows its
  // last two bytes: they replace the bytes written, or alone tell what a read tells.
  void Read(const RegisterDesc& r, uint16_t word);
  // A byte-string page's bytes read back, which show every byte.
  void ReadBytes(const RegisterDesc& r, std::span<const uint8_t> bytes);
  // The row may hold anything now.
  void Forget(const RegisterDesc& r);
  void ForgetGroup(Group group);
  // Every row unknown: start-up, a reset, another board.
  void ForgetAll();

 private:
  static std::optional<size_t> Index(const RegisterDesc& r);
  ChipRow* Find(const RegisterDesc& r);
  static constexpr size_t kRows = 64;  // slots: main 0.., Page A 20.., Page B 40..
  std::array<ChipRow, kRows> rows_{};
};

// The bits of row `r`'s 16-bit word that no field of the row has. The image keeps what
// is stored there and writes carry them, so they are part of what the chip holds too.
int64_t FieldlessBits(const RegisterDesc& r);
// Those of them that a read shows as the chip holds them: all but the bits where the
// chip reports status.
int64_t FieldlessBitsReadBack(const RegisterDesc& r);

// The row's cell as the chip holds it: the button command page keeps it in its bytes.
int64_t ChipValue(const RegisterDesc& r, const ChipRow& chip);

// The differing fields of row `r` between the image cell `image` and what the chip
// holds; empty when the chip's value is unknown or tells no field.
std::vector<FieldDifference> ChipDifferences(const RegisterDesc& r, int64_t image,
                                             const ChipRow& chip);

}  // namespace rfreg
