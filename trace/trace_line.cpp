// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace/trace_line.h"

#include <string>

namespace trace {

std::string TraceBytes(const uint8_t* data, size_t n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(n);
  // The blank (0x20) is escaped like a control byte, so the bytes field never holds a blank.
  // ParseTraceLine relies on that to split the bytes from the note. For example, 0x0D is written
  // "\x0D".
  for (size_t i = 0; i < n; ++i) {
    if (data[i] >= 0x21 && data[i] <= 0x7E) {
      text.push_back(static_cast<char>(data[i]));
    } else {
      text += "\\x";
      // The high nibble is written first, so 0xA5 comes out as "\xA5".
      text += kHex[data[i] >> 4];
      text += kHex[data[i] & 0x0F];
    }
  }
  return text;
}

std::string TraceLine(std::chrono::nanoseconds sinceStart, char direction, const uint8_t* data,
                      size_t n, std::string_view note) {
  // Time is cut to whole microseconds. Anything below a microsecond is dropped, not rounded.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  std::string frac = std::to_string(us % 1000);
  // The fraction is padded to three digits: 12005 µs gives frac "5", which becomes "12.005". 12345
  // µs gives "12.345".
  std::string line = std::to_string(us / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
  line += ' ';
  line += direction;
  line += ' ';
  line += TraceBytes(data, n);
  if (!note.empty()) {
    line += ' ';
    line += note;
  }
  line += '\n';
  return line;
}

}  // namespace trace

namespace trace {
namespace {

// Lowercase digits are accepted, though TraceBytes only writes uppercase.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "12.345": whole milliseconds, a point and exactly three digits of microseconds.
std::optional<std::chrono::microseconds> ParseTime(std::string_view text) {
  const size_t point = text.find('.');
  // There must be at least one digit before the point and exactly three after it. The limit of
  // twelve whole digits keeps the value to fifteen digits at most, which always fits in a long
  // long.
  if (point == std::string_view::npos || point == 0 || point > 12 || text.size() != point + 4) {
    return std::nullopt;
  }
  long long us = 0;
  // The digits are read as one number with the point skipped, so "12.345" gives 12345 µs, the same
  // unit TraceLine wrote.
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    us = us * 10 + (text[i] - '0');
  }
  return std::chrono::microseconds(us);
}

}  // namespace

std::optional<TraceRecord> ParseTraceLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t blank = line.find(' ');
  // The direction sits just after the first blank, and a second blank must follow it. "12.345 >"
  // is too short, and "12.345 >AB" fails on the missing blank.
  if (blank == std::string_view::npos || line.size() < blank + 3 || line[blank + 2] != ' ') {
    return std::nullopt;
  }
  TraceRecord record;
  const auto at = ParseTime(line.substr(0, blank));
  record.direction = line[blank + 1];
  // The time and the direction are checked together, and only after both are read.
  if (!at || (record.direction != '>' && record.direction != '<')) return std::nullopt;
  record.at = *at;
  std::string_view rest = line.substr(blank + 3);
  // Only the first blank after the bytes ends them. The note keeps any blanks that come later, so
  // "(discarded) twice" is read back whole.
  const size_t end = rest.find(' ');
  const std::string_view bytes = rest.substr(0, end);
  // With no blank after the bytes there is no note, so it stays empty. Empty bytes are accepted,
  // matching a TraceLine call with n = 0.
  if (end != std::string_view::npos) record.note = std::string(rest.substr(end + 1));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      // An escape needs three more characters inside the field. A line ending in "\x4" is
      // rejected, not read past its end.
      if (i + 3 >= bytes.size() || bytes[i + 1] != 'x') return std::nullopt;
      const int hi = HexValue(bytes[i + 2]), lo = HexValue(bytes[i + 3]);
      if (hi < 0 || lo < 0) return std::nullopt;
      record.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      // The loop's own increment then moves past the fourth character of the escape.
      i += 3;
    } else if (c >= 0x21 && c <= 0x7E) {
      record.bytes.push_back(c);
    } else {
      return std::nullopt;
    }
  }
  return record;
}

}  // namespace trace
