// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace/trace_line.h"

#include <gtest/gtest.h>

#include <string>

namespace trace {
namespace {

// Line passes the string's bytes to TraceLine as raw uint8_t, so test input can hold control bytes
// and NUL.
std::string Line(long long us, char dir, const std::string& bytes) {
  return TraceLine(std::chrono::microseconds(us), dir,
                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(TraceLine, LineFormat) {
  // Time is printed as milliseconds with three decimals. Printable bytes are kept, while space,
  // control bytes, 0x7F and high bytes become uppercase \xHH.
  EXPECT_EQ(Line(512, '>', "$WC0F1A2B\r"), "0.512 > $WC0F1A2B\\x0D\n");
  EXPECT_EQ(Line(12'000'000, '<', "$\x06\r"), "12000.000 < $\\x06\\x0D\n");
  EXPECT_EQ(Line(7, '<', std::string("!~ \x7F\x00\xFF", 6)), "0.007 < !~\\x20\\x7F\\x00\\xFF\n");
  const uint8_t lf[] = {'\n'};
  // An optional note goes after the bytes, set off by a space.
  EXPECT_EQ(TraceLine(std::chrono::microseconds(40'100), '<', lf, 1, "(discarded)"),
            "40.100 < \\x0A (discarded)\n");
}

}  // namespace
}  // namespace trace
