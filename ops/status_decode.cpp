#include "ops/status_decode.h"

#include "model/text.h"

namespace rfreg {

std::span<const StatusField> StatusFields(Group group, int number) {
  const RegisterDesc* r = FindRegister(group, number);
  if (r == nullptr) return {};
  return r->status;
}

std::string StatusLines(const RegisterDesc& r, int32_t value) {
  std::string out;
  const int64_t v = static_cast<int64_t>(value) & 0xFFFF;
  for (const StatusField& f : r.status) {
    const int64_t mask = ((int64_t{1} << (f.hi - f.lo + 1)) - 1) << f.lo;
    const int64_t field = (v & mask) >> f.lo;
    std::string bits = dec2bin(field);
    // Padded to the width; a longer text stays whole.
    if (static_cast<int>(bits.size()) < f.width) bits.insert(0, f.width - bits.size(), '0');
    out += f.label + "=" + std::to_string(field) + " [" + bits + "]\r\n";
  }
  return out;
}

std::string StatusLines(Group group, int number, int32_t value) {
  const RegisterDesc* r = FindRegister(group, number);
  return r == nullptr ? std::string() : StatusLines(*r, value);
}

}  // namespace rfreg
