// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/number_text.h"

namespace rfreg {

namespace {

// Room for any double: fixed notation of the largest has 309 digits before the point.
constexpr int kLongestWhole = 310;

// Written makes a buffer of `room` characters, lets to_chars write into it and cuts the string at
// the end pointer it returns.
template <class... Format>
std::string Written(double value, int room, Format... format) {
  std::string text(static_cast<size_t>(room), '\0');
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value, format...).ptr;
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

}  // namespace

std::string NumberText(double value) {
  // The shortest form of a double, with an exponent where that is shorter, fits in 32 characters.
  return Written(value, 32);
}

std::string NumberText(double value, std::chars_format format) {
  // Fixed notation of a double near 1e308 has 309 digits before the point; the 32 more hold the
  // sign, the point and the fraction.
  return Written(value, kLongestWhole + 32, format);
}

std::string NumberText(double value, std::chars_format format, int precision) {
  // In fixed format every digit of `precision` adds one more character after the point.
  return Written(value, kLongestWhole + precision + 32, format, precision);
}

std::string WithoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos || text.find('e') != std::string::npos) return text;
  // The search stops at the point at the latest: "100.0" becomes "100." and then "100", and the
  // zeros before the point are kept.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace rfreg
