// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/log_times.h"

#include <algorithm>

namespace rfreg {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kMsPerDay = 24 * 60 * 60 * 1000;

// The log's lines without their CR LF; text after the last CR LF is a line too.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  // Empty text gives no lines, and a final CR LF adds no empty line after it: "a\r\nb" gives {"a",
  // "b"}, "a\r\n" gives {"a"}.
  while (at < text.size()) {
    const size_t end = text.find(kLineEnd, at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + kLineEnd.size();
  }
  return lines;
}

// Writes value as two decimal digits; every caller passes 0..99.
void TwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

// head counts the equal leading lines and tail the equal trailing ones: old {A, B, C} and new {A,
// X, Y, C} give head 1 and tail 1, so only X and Y take msOfDay.
void LogTimes::Update(std::string_view text, int msOfDay) {
  const std::vector<std::string_view> lines = Lines(text);
  const size_t shorter = std::min(lines.size(), lines_.size());
  size_t head = 0;
  while (head < shorter && lines[head] == lines_[head]) ++head;
  size_t tail = 0;
  // Bounding tail by shorter - head keeps it from overlapping the head: old {A, A} and new {A, A,
  // A} give head 2 and tail 0.
  while (tail < shorter - head &&
         lines[lines.size() - 1 - tail] == lines_[lines_.size() - 1 - tail]) {
    ++tail;
  }
  std::vector<int> times(lines.size(), msOfDay);
  std::copy_n(times_.begin(), head, times.begin());
  std::copy_n(times_.end() - static_cast<std::ptrdiff_t>(tail), tail,
              times.end() - static_cast<std::ptrdiff_t>(tail));
  // lines_ and times_ are replaced together, so times_ holds one time per stored line, which the
  // copies above rely on.
  lines_.assign(lines.begin(), lines.end());
  times_ = std::move(times);
}

std::string LogTimes::Stamped(std::string_view text, size_t length) const {
  text = text.substr(0, std::min(length, text.size()));
  std::string out;
  size_t line = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(kLineEnd, at);
    const bool whole = end != std::string_view::npos;
    if (!whole) end = text.size();
    // Empty lines and lines past the last Update get no time; line counts CR LFs just as Lines
    // does, so it indexes times_.
    if (end > at && line < times_.size()) out += TimeOfDayText(times_[line]);
    out += text.substr(at, end - at);
    if (!whole) break;
    out += kLineEnd;
    at = end + kLineEnd.size();
    ++line;
  }
  return out;
}

std::string TimeOfDayText(int msOfDay) {
  // Wraps any value, negative ones too, into one day: -1 becomes 86399999, shown as "23:59:59.999
  // ".
  msOfDay = ((msOfDay % kMsPerDay) + kMsPerDay) % kMsPerDay;
  const int seconds = msOfDay / 1000;
  std::string out;
  TwoDigits(out, seconds / 3600);
  out += ':';
  TwoDigits(out, seconds / 60 % 60);
  out += ':';
  TwoDigits(out, seconds % 60);
  out += '.';
  const int ms = msOfDay % 1000;
  out += static_cast<char>('0' + ms / 100);
  TwoDigits(out, ms % 100);
  out += ' ';
  return out;
}

}  // namespace rfreg
