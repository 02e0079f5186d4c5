// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/register_value.h"

#include <charconv>

namespace rfreg::cli {
namespace {

// Only a positive byte count marks a byte-string page; any other count is a word register of 2
// bytes.
size_t ByteCount(const RegisterDesc& r) {
  return r.bytes.count > 0 ? static_cast<size_t>(r.bytes.count) : 2;
}

std::string HexByte(uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // High nibble first: 0x4A gives "4A".
  return {kDigits[b >> 4], kDigits[b & 15]};
}

std::string Decimal(uint8_t b) {
  // Three characters hold any uint8_t (at most 255); if to_chars fails, the text is empty.
  char buf[4];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, b);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::optional<RegisterValue> ParseRegisterValue(const RegisterDesc& r, std::string_view text) {
  const size_t digits = 2 * ByteCount(r);
  if (text.empty() || text.size() > digits) return std::nullopt;
  // Short text is padded with zeros on the left, so its digits are the low ones: on a word
  // register "abc" becomes "0abc", giving bytes {0x0A, 0xBC}.
  const std::string padded = std::string(digits - text.size(), '0') + std::string(text);
  RegisterValue value(ByteCount(r));
  for (size_t k = 0; k < value.size(); ++k) {
    const char* first = padded.data() + 2 * k;
    const auto [end, ec] = std::from_chars(first, first + 2, value[k], 16);
    // Each pair must be read as two full hex digits; a sign or any non-hex character stops the
    // parse short, and the value is refused.
    if (ec != std::errc() || end != first + 2) return std::nullopt;
  }
  return value;
}

std::string RegisterValueForm(const RegisterDesc& r) {
  return "1 to " + std::to_string(2 * ByteCount(r)) + " hex digits";
}

void PutRegisterValue(Panel& panel, const RegisterDesc& r, const RegisterValue& value) {
  if (r.bytes.count == 0) {
    // The two bytes join high first into one cell, e.g. {0x12, 0x34} gives 0x1234; `value` needs
    // at least 2 bytes, as ParseRegisterValue gives a word register.
    panel.StoreRegister(r, value[0] << 8 | value[1]);
    return;
  }
  // Byte k goes out k-th: from hex box count-1-k, or from the k-th field's decimal box.
  const int count = r.bytes.count;
  for (int k = 0; k < count; ++k) {
    const uint8_t b = value[static_cast<size_t>(k)];
    if (!r.bytes.boxes.empty()) {
      panel.SetText(panel.Id(BoxName(r.bytes.boxes, count - 1 - k)), HexByte(b));
    } else if (static_cast<size_t>(k) < r.fields.size()) {
      panel.SetText(panel.Id(ControlName(r.fields[static_cast<size_t>(k)])), Decimal(b));
    }
  }
}

}  // namespace rfreg::cli
