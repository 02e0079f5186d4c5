// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/register_typing.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/decode.h"

namespace rfreg {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A page with a byte count but no boxes is typed as a plain register value.
bool HasBoxes(const RegisterDesc& r) {
  return r.bytes.count > 0 && !r.bytes.boxes.empty();
}

// The bits of `r` that some field holds: its own fields' and those of fields of other
// registers that reach into it.
int64_t FieldBits(const RegisterDesc& r) {
  int64_t mask = 0;
  for (const FieldDesc& f : r.fields) {
    // Own runs of this row's fields add their bits directly.
    for (const BitRun& run : f.runs) mask |= run.Own() ? RunMask(run) : 0;
  }
  const std::string id = RegisterId(r);
  // Fields of other registers add only their runs whose cell names this register, so their bits
  // elsewhere never count.
  for (const FieldDesc* f : FieldsReaching(r)) {
    for (const BitRun& run : f->runs) mask |= run.cell == id ? RunMask(run) : 0;
  }
  return mask;
}

// "15", "15:14,3": the set bits of `bits`, highest first.
std::string BitList(int64_t bits) {
  std::vector<BitRun> runs;
  // Scans bits 23 down to 0, so higher bits never appear. A set bit next to the previous run
  // extends it downward; otherwise it starts a new run. For example, 0xC008 gives runs 15:14 and
  // 3:3.
  for (int bit = 23; bit >= 0; --bit) {
    if (((bits >> bit) & 1) == 0) continue;
    if (!runs.empty() && runs.back().lo == bit + 1) {
      runs.back().lo = bit;
    } else {
      runs.push_back({bit, bit});
    }
  }
  return BitListOf(runs);
}

std::string ValueText(const RegisterDesc& r, int64_t value) {
  // Falls back to unpadded hex when HexValueText gives nothing, that is, for a negative value or
  // one wider than the row's digits.
  return "0x" +
         HexValueText(value, ValueDigits(r)).value_or(HexNoPad(static_cast<uint64_t>(value)));
}

// Why the fields of `r` cannot hold `value`, or "" when they can.
std::string FieldProblem(const RegisterDesc& r, int64_t value) {
  // Bits outside every field's mask are refused first, before any list is checked.
  const int64_t stray = value & ~FieldBits(r);
  if (stray != 0) {
    // Clearing the lowest set bit leaves zero only for a single bit, which picks "bit" or "bits".
    const bool one = (stray & (stray - 1)) == 0;
    return ValueText(r, value) + ": no field of " + r.listCaption + " holds bit" +
           (one ? " " : "s ") + BitList(stray);
  }
  for (const FieldDesc& f : r.fields) {
    if (f.kind != FieldKind::Combo) continue;
    // A list field with bits in other registers is skipped, since this value alone does not hold
    // its whole choice.
    if (!std::all_of(f.runs.begin(), f.runs.end(), [](const BitRun& run) { return run.Own(); }))
      continue;
    const int64_t choice = Extract(f.runs, [&](const BitRun&) { return value; });
    // The choice is an index into options. With 16 options, 0 to 15 pass and 16 is refused.
    if (choice < static_cast<int64_t>(f.options.size())) continue;
    return ValueText(r, value) + ": " + FieldShortName(f) + " of " + r.listCaption +
           " offers 0 to " + std::to_string(f.options.size() - 1) + ", not " +
           std::to_string(choice);
  }
  return {};
}

TypedParse Refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

// The field of another register that reaches into `r`, as its own register's field.
std::pair<const RegisterDesc*, size_t> Owner(const FieldDesc& f) {
  const FieldRef ref = FieldByControl(ControlName(f));
  // The index comes from pointer arithmetic, so ref.field must be an element of ref.reg.fields.
  return {&ref.reg, static_cast<size_t>(&ref.field - ref.reg.fields.data())};
}

}  // namespace

int TypedDigits(const RegisterDesc& r) {
  // Rows other than registers are never typed, whatever their bytes.
  if (r.kind != RowKind::Register) return 0;
  if (HasBoxes(r)) return 2 * r.bytes.count;
  return ValueDigits(r);
}

std::string PresentValueText(const Panel& panel, const RegisterDesc& r) {
  if (TypedDigits(r) == 0) return {};
  if (!HasBoxes(r)) return HexValueText(RegisterCell(panel.image, r), ValueDigits(r)).value_or("");
  std::string out;
  // The box with the highest index goes first on the wire.
  for (int k = r.bytes.count; k-- > 0;) {
    // AHex reads the whole box text and the mask keeps its low byte, so a box holding more than
    // two digits gives only its last two.
    const uint64_t byte = AHex(panel.Get(BoxName(r.bytes.boxes, k)).text) & 0xFF;
    // A value below 256 always fits two digits, so the optional is never empty here.
    out += *HexValueText(static_cast<int64_t>(byte), 2);
  }
  return out;
}

TypedParse ParseTypedValue(const RegisterDesc& r, std::string_view text) {
  const int digits = TypedDigits(r);
  if (digits == 0) return Refused(r.listCaption + " has no value of its own to type");
  std::string hex;
  for (char c : text) {
    if (c != ' ' && c != '\t') hex += c;
  }
  // Blanks are removed before the prefix check, so "0 x1F" is read as 1F.
  if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.erase(0, 2);
  const bool bytes = HasBoxes(r);
  const std::string wanted = bytes ? std::to_string(digits) + " hex digits (" +
                                         std::to_string(r.bytes.count) +
                                         " bytes, the first byte on the wire first)"
                                   : "up to " + std::to_string(digits) + " hex digits";
  if (hex.empty()) return Refused("Type the value of " + r.listCaption + " in " + wanted);
  // Only ASCII hex digits pass. The message quotes the text as typed, blanks included.
  if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) {
    return Refused("\"" + std::string(text) + "\" is not a hex value: " + r.listCaption +
                   " takes " + wanted + ", 0-9 and A-F");
  }
  const auto size = static_cast<int>(hex.size());
  // A byte page needs exactly its digit count, while a register takes up to it. A 4-digit row
  // accepts "F"; a 3-byte page refuses 5 digits.
  if (bytes ? size != digits : size > digits) {
    return Refused("\"" + std::string(text) + "\" has " + std::to_string(size) +
                   " digits: " + r.listCaption + " takes " + wanted);
  }
  TypedValue typed;
  if (bytes) {
    // The exact-size check makes the length even. Pairs are taken in typing order, so the first
    // byte typed is the first on the wire.
    for (size_t k = 0; k < hex.size(); k += 2)
      typed.bytes.push_back(static_cast<uint8_t>(AHex(hex.substr(k, 2))));
    // Byte pages skip the field checks.
    return {typed, {}};
  }
  typed.value = static_cast<int64_t>(AHex(hex));
  std::string problem = FieldProblem(r, typed.value);
  if (!problem.empty()) return Refused(std::move(problem));
  return {typed, {}};
}

void ApplyTypedValue(Panel& panel, const RegisterDesc& r, const TypedValue& typed) {
  if (HasBoxes(r)) {
    // Bytes beyond the box count are ignored, and boxes with no typed byte keep their text.
    const size_t count = std::min(typed.bytes.size(), static_cast<size_t>(r.bytes.count));
    for (size_t k = 0; k < count; ++k) {
      // Typed byte 0 goes to the highest box index, the reverse of the order PresentValueText
      // reads.
      const int box = r.bytes.count - 1 - static_cast<int>(k);
      panel.SetText(panel.Id(BoxName(r.bytes.boxes, box)), *HexValueText(typed.bytes[k], 2));
    }
    return;
  }
  // The decode sees the typed value for this row and the image value for every other register.
  const DecodeCell cell = [&](const RegisterDesc& x) -> int64_t {
    return &x == &r ? typed.value : RegisterCell(panel.image, x);
  };
  // MRCT's high bits in SYN: set before SYN's own fields, whose rule then reads them.
  for (const FieldDesc* f : FieldsReaching(r)) {
    // Each reaching field is decoded as a field of its owner register, at its index there.
    const auto [owner, field] = Owner(*f);
    DecodeField(panel, *owner, field, cell);
  }
  if (r.hook == RegHook::PllI) {
    // IP's box runs no rule: its bits enter the cell directly, and the rule keeps them.
    int32_t value = RegisterCell(panel.image, r);
    for (const FieldDesc& f : r.fields) {
      // Fields with an event are left out; only the event-free fields' bits are copied from the
      // typed value into the present cell.
      if (f.hasEvent) continue;
      Insert(f.runs, Extract(f.runs, [&](const BitRun&) { return typed.value; }),
             [&](const BitRun&) -> int32_t& { return value; });
    }
    // Written before the row's decode below.
    panel.SetRegister(r, value);
  }
  DecodeRegisterFields(panel, r, cell);
}

}  // namespace rfreg
