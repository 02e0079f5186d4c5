// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/log_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rfreg {
namespace {

constexpr int kAt9 = 9 * 3600 * 1000;  // 09:00:00.000

TEST(LogTimesTest, TimeOfDayText) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "00:00:00.000 "},
      {kAt9 + 7, "09:00:00.007 "},
      {((13 * 60 + 4) * 60 + 59) * 1000 + 250, "13:04:59.250 "},
      {86'399'999, "23:59:59.999 "},
      {86'400'000 + 42, "00:00:00.042 "},  // past midnight
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(TimeOfDayText(ms), text) << ms;
}

// The log as the operations write it, one change at a time, with the time of each
// change; the stamped text after it.
TEST(LogTimesTest, LinesKeepTheTimeTheyAppearedAt) {
  struct Step {
    const char* log;
    int at;  // ms after 09:00
    const char* stamped;
  };
  const std::vector<Step> steps = {
      {" ", 0, "09:00:00.000  "},
      // Cleared, then the operation's lines one by one.
      {"", 100, ""},
      {" > Reset RF...\r\n", 110, "09:00:00.110  > Reset RF...\r\n"},
      {" > Reset RF...\r\n ... Ok\r\n", 350,
       "09:00:00.110  > Reset RF...\r\n09:00:00.350  ... Ok\r\n"},
      // A line inserted in the middle: the lines around it keep their times.
      {" > Reset RF...\r\nIF Filter Bank = 8\r\n ... Ok\r\n", 900,
       "09:00:00.110  > Reset RF...\r\n09:00:00.900 IF Filter Bank = 8\r\n"
       "09:00:00.350  ... Ok\r\n"},
      // The same text again (a poll put it back): nothing moves.
      {" > Reset RF...\r\nIF Filter Bank = 8\r\n ... Ok\r\n", 1500,
       "09:00:00.110  > Reset RF...\r\n09:00:00.900 IF Filter Bank = 8\r\n"
       "09:00:00.350  ... Ok\r\n"},
      // Empty lines stay empty; a last line without its CR LF has a time too.
      {" > Read Address(3) ...\r\n\r\n0x1234", 2000,
       "09:00:02.000  > Read Address(3) ...\r\n\r\n09:00:02.000 0x1234"},
  };
  LogTimes times;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.log);
    times.Update(step.log, kAt9 + step.at);
    EXPECT_EQ(times.Stamped(step.log), step.stamped);
  }
}

// The caret's place in the stamped text: the lines that start before it have their
// times, the line it begins has not yet.
TEST(LogTimesTest, StampedPrefixForTheCaret) {
  const std::string log = "first\r\nsecond\r\n";
  LogTimes times;
  times.Update(log, kAt9);
  const std::vector<std::pair<size_t, std::string>> cases = {
      {0, ""},
      {3, "09:00:00.000 fir"},
      {7, "09:00:00.000 first\r\n"},
      {9, "09:00:00.000 first\r\n09:00:00.000 se"},
      {log.size(), "09:00:00.000 first\r\n09:00:00.000 second\r\n"},
  };
  for (const auto& [length, stamped] : cases) EXPECT_EQ(times.Stamped(log, length), stamped);
}

}  // namespace
}  // namespace rfreg
