// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/status_decode.h"

#include "model/text.h"

namespace rfreg {

std::span<const StatusField> StatusFields(Group group, int number) {
  const RegisterDesc* r = FindRegister(group, number);
  if (r == nullptr) return {};
  return r->status;
}

int64_t FieldValue(const StatusField& f, int32_t value) {
  // Only the low 16 bits of the read value reach the field, so bits above a 16-bit register never
  // show up in a status field.
  return Extract(std::span(&f.bits, 1), [&](const BitRun&) { return value & 0xFFFF; });
}

std::string FieldBits(const StatusField& f, int64_t field) {
  std::string bits = dec2bin(field);
  // Padding only lengthens the text: width 3 with value 1 gives "001", and a value whose binary
  // text is already longer than the width stays whole.
  if (static_cast<int>(bits.size()) < f.width) bits.insert(0, f.width - bits.size(), '0');
  return bits;
}

std::string StatusLines(const RegisterDesc& r, int32_t value) {
  std::string out;
  for (const StatusField& f : r.status) {
    const int64_t field = FieldValue(f, value);
    // A register with no status fields adds no lines and returns an empty string.
    out += f.label + "=" + std::to_string(field) + " [" + FieldBits(f, field) + "]\r\n";
  }
  return out;
}

std::string StatusLines(Group group, int number, int32_t value) {
  const RegisterDesc* r = FindRegister(group, number);
  return r == nullptr ? std::string() : StatusLines(*r, value);
}

}  // namespace rfreg
