// SPDX-License-Identifier: GPL-3.0-or-later
// A register's value typed in hex: the text read and checked against the row, then
// carried into the field controls by the decode, as a file's value would be. The
// register's rule rebuilds the value and the list row from the controls, so what the
// list shows is what the fields hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/panel.h"

namespace rfreg {

struct TypedValue {
  int64_t value = 0;           // a register row: its value
  std::vector<uint8_t> bytes;  // a byte-string page: its bytes, the first on the wire first
  bool operator==(const TypedValue&) const = default;
};

// Hex digits a value of row `r` is typed with: 4, 6 for the 24-bit row, two per byte
// of a byte-string page; 0 for the rows without a value of their own.
int TypedDigits(const RegisterDesc& r);

// The row's value as the settings hold it, in those digits: what a user starts from.
std::string PresentValueText(const Panel& panel, const RegisterDesc& r);

struct TypedParse {
  std::optional<TypedValue> value;
  std::string error;  // why the text was refused, for the user
};

// Reads `text` for row `r`: blanks and a leading "0x" are ignored, digits in either
// case. A register row takes 1 up to TypedDigits digits, a byte-string page exactly
// TypedDigits. Refused: anything else, a value with bits in no field, and a choice a
// list does not offer (PGBS 16-31).
TypedParse ParseTypedValue(const RegisterDesc& r, std::string_view text);

// Sets the controls of row `r` from `typed`: its fields through the decode, a byte
// string into its boxes. A field of another register with bits in this one (MRCT in
// SYN) takes them too, and PLL I's IP bits, which no box edit reaches, go into the
// cell as the calculator puts them. The caller makes this one undo step.
void ApplyTypedValue(Panel& panel, const RegisterDesc& r, const TypedValue& typed);

}  // namespace rfreg
