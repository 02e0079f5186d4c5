// SPDX-License-Identifier: GPL-3.0-or-later
// Image against chip: which fields of a register row differ between the value the
// image holds and a value the chip holds. A value read back only tells the fields the
// chip reports at their own bits; the other read-back fields are status.
#pragma once

#include <cstdint>
#include <vector>

#include "model/fields.h"

namespace rfreg {

// Where the chip value came from, and so which fields it tells.
enum class ChipKnowledge {
  ReadBack,   // a read: only the fields that read back as written
  AllFields,  // the image value of a write: every field
};

struct FieldDifference {
  const FieldDesc* field;
  int64_t image;  // the field's bits in this row, from the image value
  int64_t chip;   // the same bits from the chip value
  bool operator==(const FieldDifference&) const = default;
};

// True when a read of `r` shows field `f` back: a status field of the same short name
// at the same bits of the row (register 00's SDR and GRC), unless the chip drives those
// bits itself (TRER of 0F). A byte-string page read as a word shows its last two bytes:
// the fields there (Button_Two and Button_One of PB0E).
bool ReadsBackAsWritten(const RegisterDesc& r, const FieldDesc& f);

// True when a read of `r` tells every field with bits of its own in the row, so that a
// value read back says all the chip holds there.
bool ReadTellsEveryField(const RegisterDesc& r);

// The fields of `r` that differ between `image` and `chip`, in the row's field order.
// A field with bits in other registers is compared over its bits in this row only.
std::vector<FieldDifference> DifferingFields(const RegisterDesc& r, int64_t image, int64_t chip,
                                             ChipKnowledge knowledge);

}  // namespace rfreg
