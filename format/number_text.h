// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers written as text with the C rules whatever the user's locale (a point before
// the fraction, no grouping), for every layer: the one place that calls std::to_chars.
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace rfreg {

// Whole numbers: "0", "1023", "-1".
template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string DecimalText(T n) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// The shortest text that reads back as the same number, fixed or with an exponent,
// whichever is shorter: "433.92", "1e+20".
std::string NumberText(double value);
// The shortest text in `format` that reads back as the same number.
std::string NumberText(double value, std::chars_format format);
// `precision` digits after the point (fixed, scientific) or significant digits
// (general): ("12.346", fixed, 3), ("2.4", general, 10).
std::string NumberText(double value, std::chars_format format, int precision);

// A fixed text without the zeros after the point that carry nothing: "12.50" -> "12.5",
// "3.000" -> "3". Text with an exponent is left as it is.
std::string WithoutTrailingZeros(std::string text);

}  // namespace rfreg
