/*
 * Formats one trace line from elapsed time, a direction character and a byte buffer, escaping
 * every byte that is not printable.
 */
#include "sim/trace.h"

namespace sim {

std::string TraceLine(std::chrono::nanoseconds sinceStart, char direction, const uint8_t* data,
                      size_t n, std::string_view note) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  std::string frac = std::to_string(us % 1000);
  // Whole milliseconds, then the leftover microseconds zero-padded to three digits: 1005 µs gives
  // "1.005".
  std::string line = std::to_string(us / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
  line += ' ';
  line += direction;
  line += ' ';
  for (size_t i = 0; i < n; ++i) {
    // A space (0x20) is escaped too, so blanks in the line only separate its fields.
    if (data[i] >= 0x21 && data[i] <= 0x7E) {
      line.push_back(static_cast<char>(data[i]));
    } else {
      line += "\\x";
      line += kHex[data[i] >> 4];
      line += kHex[data[i] & 0x0F];
    }
  }
  if (!note.empty()) {
    line += ' ';
    line += note;
  }
  line += '\n';
  return line;
}

}  // namespace sim
