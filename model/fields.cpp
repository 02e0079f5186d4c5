// Lookups and derived facts over the register tables.
#include "model/fields.h"

#include <cctype>
#include <cstdio>

namespace rfreg {

std::string ControlName(const FieldDesc& f) {
  if (f.index < 0) return f.array;
  return f.array + "_" + std::to_string(f.index);
}

int FieldMax(const FieldDesc& f) {
  switch (f.kind) {
    case FieldKind::Check:
      return 1;
    case FieldKind::Combo:
      return static_cast<int>(f.options.size()) - 1;
    case FieldKind::Text:
      break;
  }
  // The MRCT box holds all ten bits although only six of them land in its own register.
  if (f.split == Split::Mrct) return 1023;
  return (1 << (f.hi - f.lo + 1)) - 1;
}

std::string FieldShortName(const FieldDesc& f) {
  const auto end = f.label.find_first_of("[ :-");
  return f.label.substr(0, end);
}

const RegisterDesc* FindRegisterBySlot(int slot) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.slot == slot) return &r;
  }
  return nullptr;
}

std::string RegisterId(const RegisterDesc& r) {
  // Slot 16 is a list row without a register, so it has no id.
  if (r.group == Group::Main && r.number > 0x0F) return "";
  static constexpr const char* kPrefix[] = {"", "PA", "PB"};
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(r.number) & 0xFFu);
  return std::string(kPrefix[static_cast<int>(r.group)]) + digits;
}

const RegisterDesc* FindRegisterById(std::string_view id) {
  if (id.empty()) return nullptr;
  for (const RegisterDesc& r : RegisterTable()) {
    const std::string own = RegisterId(r);
    if (own.size() != id.size()) continue;
    bool same = true;
    for (size_t i = 0; i < own.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(id[i])) == own[i];
    }
    if (same) return &r;
  }
  return nullptr;
}

}  // namespace rfreg
