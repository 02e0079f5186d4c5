// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rfreg {

uint64_t AHex(std::string_view text) {
  uint64_t value = 0;
  for (char ch : text) {
    // ASCII case only: a locale's upper case of other bytes is no hex digit either.
    const int c = ch >= 'a' && ch <= 'z' ? ch - 32 : static_cast<unsigned char>(ch);
    value *= 16;
    if (c >= '0' && c <= '9') {
      value += static_cast<uint64_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value += static_cast<uint64_t>(c - 55);
    }
  }
  return value;
}

int ascii(int value) {
  return value > 9 ? value + 55 : value + 48;
}

std::string dec2bin(int64_t n) {
  std::string digits;
  if (n <= 0) return digits;
  int k = 0;
  while (k < 63 && (int64_t{1} << k) <= n) ++k;
  for (int i = k - 1; i >= 0; --i) {
    const int64_t bit = int64_t{1} << i;
    if (n >= bit) {
      digits += '1';
      n -= bit;
    } else {
      digits += '0';
    }
  }
  return digits;
}

std::string HexNoPad(uint64_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (value == 0) return "0";
  std::string out;
  while (value != 0) {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  }
  return out;
}

std::optional<std::string> HexValueText(int64_t value, int width) {
  if (value < 0) return std::nullopt;
  std::string hex = HexNoPad(static_cast<uint64_t>(value));
  if (static_cast<int>(hex.size()) > width) return std::nullopt;
  return std::string(static_cast<size_t>(width) - hex.size(), '0') + hex;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the unsigned number at the start of `t`: digits with an optional point and
// fraction, then (when allowed) an exponent. 0 when no digit comes before the exponent.
size_t NumberLength(std::string_view t, bool allowExponent) {
  size_t p = 0;
  size_t digits = 0;
  for (; p < t.size() && IsDigit(t[p]); ++p) ++digits;
  if (p < t.size() && t[p] == '.') {
    for (++p; p < t.size() && IsDigit(t[p]); ++p) ++digits;
  }
  if (digits == 0) return 0;
  if (allowExponent && p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    if (q < t.size() && IsDigit(t[q])) {
      while (q < t.size() && IsDigit(t[q])) ++q;
      p = q;
    }
  }
  return p;
}

// Whether a number that no double holds is too large (rather than too small): the power
// of ten of its first significant digit plus its exponent is then above zero.
bool TooLarge(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t p = e + 1;
    const bool negative = p < number.size() && number[p] == '-';
    if (p < number.size() && (number[p] == '+' || number[p] == '-')) ++p;
    for (; p < number.size(); ++p) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[p] - '0');
    }
    if (negative) exponent = -exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  const int64_t lead = first < point ? static_cast<int64_t>(point - first - 1)
                                     : static_cast<int64_t>(point) - static_cast<int64_t>(first);
  return lead + exponent > 0;
}

// The value of a number text that NumberLength measured; beyond the range of a double
// it is infinity or zero, as the number is too large or too small.
double NumberValue(std::string_view number) {
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                         std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    return TooLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return ec == std::errc() ? value : 0.0;
}

// Blanks, an optional sign and a number with an optional exponent, from `pos`.
// Returns the characters used (0 when there is no number) and the value.
size_t ScanSignedNumber(std::string_view t, size_t pos, double& value) {
  const size_t start = pos;
  while (pos < t.size() && IsBlank(t[pos])) ++pos;
  bool negative = false;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) negative = t[pos++] == '-';
  const size_t length = NumberLength(t.substr(pos), true);
  if (length == 0) return 0;
  const double v = NumberValue(t.substr(pos, length));
  value = negative ? -v : v;
  return pos + length - start;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  double v = 0;
  return ScanSignedNumber(text, 0, v) == 0 ? 0.0 : v;
}

std::optional<double> ParseNumber(std::string_view text) {
  double v = 0;
  size_t pos = ScanSignedNumber(text, 0, v);
  if (pos == 0) return std::nullopt;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos != text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

double LeadingDecimal(std::string_view text) {
  const size_t length = NumberLength(text, false);
  return length == 0 ? 0.0 : NumberValue(text.substr(0, length));
}

int FilterKey(KeyFilter filter, int code) {
  constexpr int kBackspace = 8;
  switch (filter) {
    case KeyFilter::None:
      return code;
    case KeyFilter::Hex:
      if (code == kBackspace) return code;
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'F')) return code;
      if (code >= 'a' && code <= 'f') return code - 32;
      return 0;
    case KeyFilter::Frequency:
      if ((code >= '0' && code <= '9') || code == '.' || code == kBackspace) return code;
      // Half the world writes 12,8 MHz: its comma is the point, in every locale.
      if (code == ',') return '.';
      return 0;
  }
  return 0;
}

}  // namespace rfreg
