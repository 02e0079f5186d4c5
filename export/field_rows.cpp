// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/field_rows.h"

#include <cmath>

#include "model/text.h"

namespace rfreg {
namespace {

}  // namespace

int64_t ControlNumber(const Control& c) {
  switch (c.kind) {
    case FieldKind::Check:
      return c.checked ? 1 : 0;
    case FieldKind::Combo:
      return c.option;
    case FieldKind::Text:
      break;
  }
  // A text box's leading number is truncated toward zero: -3.9 becomes -3.
  return static_cast<int64_t>(std::trunc(LeadingNumber(c.text)));
}

namespace {

std::string ShownText(const Control& c, const FieldDesc& f) {
  switch (c.kind) {
    case FieldKind::Check:
      return c.checked ? "1" : "0";
    case FieldKind::Combo:
      // The option is an index used with at(), so a position outside the option list throws
      // std::out_of_range.
      return f.options.at(static_cast<size_t>(c.option));
    case FieldKind::Text:
      break;
  }
  return c.text;
}

}  // namespace

std::string FieldBits(const FieldDesc& f) {
  return BitListOf(f.runs);
}

std::vector<FieldRow> FieldRows(const Snapshot& s) {
  std::vector<FieldRow> rows;
  const auto& table = RegisterTable();
  for (const Control& c : s.controls) {
    if (c.role != ControlRole::Field) continue;
    // The control's register and field indexes are looked up with at(); an index beyond the table
    // throws.
    const RegisterDesc& r = table.at(static_cast<size_t>(c.reg));
    const FieldDesc& f = r.fields.at(static_cast<size_t>(c.field));
    // A field in one run is read from the register, which is what the chip gets; the
    // parts of a split field meet only in its control.
    int64_t value = ControlNumber(c);
    // Other fields keep ControlNumber's value, read from the box.
    if (f.runs.size() == 1 && f.runs[0].Own()) {
      value = Extract(f.runs, [&](const BitRun&) { return s.Value(r); });
    }
    // The row's text comes from ShownText: a combo box gives its option text alone, without the
    // position.
    rows.push_back({&r, &f, c.name, FieldShortName(f), FieldBits(f), value, ShownText(c, f)});
  }
  return rows;
}

std::string ControlValueText(const Control& c) {
  switch (c.kind) {
    case FieldKind::Check:
      return c.checked ? "1" : "0";
    case FieldKind::Combo:
      // The position and then the quoted option text, such as 2 "option text", taken from
      // FieldOf(c).
      return DecimalText(c.option) + " \"" + FieldOf(c).options.at(static_cast<size_t>(c.option)) +
             "\"";
    case FieldKind::Text:
      break;
  }
  return c.text;
}

std::string RegisterValueText(const RegisterDesc& r, int32_t value) {
  // Hex when HexValueText gives digits for the register's ValueDigits width, decimal otherwise.
  if (auto hex = HexValueText(value, ValueDigits(r))) return "0x" + *hex;
  return DecimalText(value);
}

std::string Utf8FromLatin1(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace rfreg
