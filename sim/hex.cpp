// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/hex.h"

namespace sim::hex {

// Upper-case only: 'a' gives nothing, so callers that take either case upper-case the text first.
std::optional<int> Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// At most 8 digits, so the value always fits 32 bits; empty text is refused. "1F" gives 1*16+15 =
// 31.
std::optional<uint32_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    auto d = Digit(c);
    if (!d) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(*d);
  }
  return v;
}

// "0A1B" gives {0x0A, 0x1B}; empty text gives an empty vector, and one bad pair refuses the whole
// text.
std::optional<std::vector<uint8_t>> Bytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    auto v = Number(text.substr(i, 2));
    if (!v) return std::nullopt;
    out.push_back(static_cast<uint8_t>(*v));
  }
  return out;
}

// Writes exactly `digits` characters, keeping only v's low digits and padding with zeros: 0x1A5
// with 2 digits gives "A5", 5 with 3 gives "005".
void AppendNumber(std::string& out, uint32_t v, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(v >> (4 * i)) & 0xF]);
}

void AppendBytes(std::string& out, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) AppendNumber(out, b, 2);
}

}  // namespace sim::hex
