// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers read and written with the C rules: correctly rounded, and unchanged under a
// locale that writes a decimal comma.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/text.h"
#include "tests/support/locale.h"

namespace rfreg {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Reading {
  const char* text;
  double value;  // the double nearest to the decimal number, as the compiler reads it
};

struct WholeReading {
  const char* text;
  std::optional<double> value;
};

struct Writing {
  const char* expected;
  double value;
  int decimals;
};

void CheckReadingAndWriting() {
  const Reading leading[] = {
      {"433.2", 433.2},
      {"0.3", 0.3},
      {"2.675", 2.675},
      {"12abc", 12},
      {"1.2.3", 1.2},
      {" -7", -7},
      {"\t+0.1x", 0.1},
      {"1e3x", 1000},
      {"1e", 1},
      {"5.e-1", 0.5},
      {".5", 0.5},
      {"12,5", 12},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"e5", 0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"0.0001e310", 1e306},
      {"-25555e-25500", 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  for (const Reading& c : leading) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;

  const WholeReading whole[] = {
      {"12abc", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt},     {"1,5", std::nullopt}, {"1e400", std::nullopt},
      {" 12 ", 12.0},          {"1.5", 1.5},          {"0.3", 0.3},
      {"1e3", 1000.0},         {"-4", -4.0},          {"1e-400", 0.0},
  };
  for (const WholeReading& c : whole) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;

  // Frequencies: digits and a point at the very start, nothing else.
  const Reading decimal[] = {
      {"433.2", 433.2},   {"12.", 12},   {".5", 0.5},  {"1.2.3", 1.2}, {"0.3", 0.3}, {"12,5", 12},
      {"4.332e2", 4.332}, {"+433.2", 0}, {"-12.8", 0}, {" 12.8", 0},   {"\t1", 0},   {"", 0},
      {".", 0},
  };
  for (const Reading& c : decimal) EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text;

  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(-1), "-1");
  EXPECT_EQ(DecimalText(1234567), "1234567");
  EXPECT_EQ(DecimalText(INT64_MIN), "-9223372036854775808");

  EXPECT_EQ(DecimalText(UINT64_MAX), "18446744073709551615");

  const Writing fixed[] = {
      {"12.346", 12.3456, 3}, {"0.000", 0, 3}, {"1234567.5", 1234567.5, 1}, {"-2.50", -2.5, 2}};
  for (const Writing& c : fixed) {
    EXPECT_EQ(NumberText(c.value, std::chars_format::fixed, c.decimals), c.expected);
  }
  const Writing significant[] = {
      {"2.4", 2.4, 10}, {"201.333333333333", 604.0 / 3, 15}, {"1e+20", 1e20, 15}, {"0.5", 0.5, 1}};
  for (const Writing& c : significant) {
    EXPECT_EQ(NumberText(c.value, std::chars_format::general, c.decimals), c.expected);
  }
  // The shortest text that reads back the same, with or without an exponent.
  EXPECT_EQ(NumberText(433.92), "433.92");
  EXPECT_EQ(NumberText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(NumberText(1e20), "1e+20");
  EXPECT_EQ(NumberText(-0.0001), "-1e-04");
  EXPECT_EQ(NumberText(-0.00012), "-0.00012");  // as long as "-1.2e-04": fixed
  EXPECT_EQ(NumberText(1e20, std::chars_format::fixed), "100000000000000000000");
  EXPECT_EQ(NumberText(1.5e-7, std::chars_format::scientific), "1.5e-07");
  // The largest double in fixed notation, with as many decimals again.
  EXPECT_EQ(NumberText(DBL_MAX, std::chars_format::fixed, 300).size(), 309u + 1 + 300);

  const char* trimmed[][2] = {{"12.50", "12.5"}, {"3.000", "3"}, {"-0.000", "-0"},
                              {"100", "100"},    {"1.50e+20", "1.50e+20"}};
  for (const auto& [text, expected] : trimmed) EXPECT_EQ(WithoutTrailingZeros(text), expected);
}

TEST(NumberText, ReadsAndWritesWithTheCRules) {
  CheckReadingAndWriting();
}

TEST(NumberText, SameUnderACommaLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  const testing::ScopedLocale comma(testing::kCommaLocale);
  CheckReadingAndWriting();
}

}  // namespace
}  // namespace rfreg
