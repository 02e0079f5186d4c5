// SPDX-License-Identifier: GPL-3.0-or-later
// When each line of the log appeared, so that the log box can show the time of day
// in front of every line ("14:03:07.250 ") while the log's own text stays as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rfreg {

class LogTimes {
 public:
  // The log now reads `text`, at `msOfDay` (milliseconds since local midnight). Lines
  // it shares with the text before, at its start or at its end, keep their times; the
  // others appeared now.
  void Update(std::string_view text, int msOfDay);
  // The first `length` characters of `text` (the text last given to Update), every
  // line that starts in them with its time in front. A line without text stays empty.
  std::string Stamped(std::string_view text, size_t length = std::string_view::npos) const;

 private:
  std::vector<std::string> lines_;
  std::vector<int> times_;  // by line
};

// "14:03:07.250 ": the hours, minutes, seconds and milliseconds of `msOfDay`, and a
// blank.
std::string TimeOfDayText(int msOfDay);

}  // namespace rfreg
