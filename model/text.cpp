#include "model/text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace rfreg {

uint64_t AHex(std::string_view text) {
  uint64_t value = 0;
  for (char ch : text) {
    const int c = std::toupper(static_cast<unsigned char>(ch));
    value *= 16;
    if (c >= '0' && c <= '9') {
      value += static_cast<uint64_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value += static_cast<uint64_t>(c - 55);
    }
  }
  return value;
}

int ascii(int value) { return value > 9 ? value + 55 : value + 48; }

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans sign, digits, point, fraction (and optionally an exponent) from `pos`.
// Returns the number of characters consumed and the value; 0 characters when
// there is no digit at all.
size_t ScanNumber(std::string_view t, size_t pos, bool allowExponent, double& value) {
  const size_t start = pos;
  bool negative = false;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
    negative = t[pos] == '-';
    ++pos;
  }
  double v = 0;
  bool anyDigit = false;
  while (pos < t.size() && IsDigit(t[pos])) {
    v = v * 10 + (t[pos] - '0');
    anyDigit = true;
    ++pos;
  }
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    double scale = 0.1;
    while (pos < t.size() && IsDigit(t[pos])) {
      v += (t[pos] - '0') * scale;
      scale /= 10;
      anyDigit = true;
      ++pos;
    }
  }
  if (!anyDigit) return 0;
  if (allowExponent && pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
    size_t p = pos + 1;
    bool expNegative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
      expNegative = t[p] == '-';
      ++p;
    }
    if (p < t.size() && IsDigit(t[p])) {
      int e = 0;
      while (p < t.size() && IsDigit(t[p])) {
        if (e < 10000) e = e * 10 + (t[p] - '0');
        ++p;
      }
      v *= std::pow(10.0, expNegative ? -e : e);
      pos = p;
    }
  }
  value = negative ? -v : v;
  return pos - start;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  double v = 0;
  return ScanNumber(text, pos, true, v) == 0 ? 0.0 : v;
}

std::optional<double> ParseNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  double v = 0;
  const size_t used = ScanNumber(text, pos, true, v);
  if (used == 0) return std::nullopt;
  pos += used;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos != text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string DecimalText(int64_t n) { return std::to_string(n); }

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
      return 0;
  }
  return 0;
}

}  // namespace rfreg
