// SPDX-License-Identifier: GPL-3.0-or-later
// One row per field control, as every export lists fields: its register, control,
// short name, bits, number and the text the window shows for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/snapshot.h"

namespace rfreg {

struct FieldRow {
  const RegisterDesc* reg;
  const FieldDesc* field;
  std::string control;  // "Combo_RX1_7"
  std::string name;     // "ETH", as REG.FIELD edits name it
  std::string bits;     // "14:0", "8", "15,8:7"
  int64_t value;        // the field's number
  std::string text;     // a combo box's option text, else the value as the box shows it
};

// What a field control holds as a number: a check box 0/1, a combo box its option
// position, a text box its number (0 when it holds none), as the field editing rule
// reads it.
int64_t ControlNumber(const Control& c);

// Field controls in table order.
std::vector<FieldRow> FieldRows(const Snapshot& s);

// The bits a field occupies: "hi:lo", one bit alone, or the parts of a field that is
// not one run ("15,8:7").
std::string FieldBits(const FieldDesc& f);

// A control's state as a user reads it: 0/1, option position and quoted option text,
// or the box text.
std::string ControlValueText(const Control& c);

// A register value as its list shows it ("0x1890", six digits for a 24-bit register).
std::string RegisterValueText(const RegisterDesc& r, int32_t value);

// Text of an 8-bit settings file (Latin-1) as UTF-8.
std::string Utf8FromLatin1(const std::string& text);

}  // namespace rfreg
