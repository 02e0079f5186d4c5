// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/text.h"

#include <gtest/gtest.h>

namespace rfreg {
namespace {

// A character that is not a hex digit counts as a digit of 0 rather than ending the read. So "1G"
// gives 0x10 = 16, "5 " gives 0x50 = 80, and "0x3C" reads as digits 0, 0, 3, C, which is 0x3C.
TEST(AHex, ReadsHexDigitsAndCountsOthersAsZero) {
  const struct {
    const char* text;
    uint64_t value;
  } cases[] = {
      {"ff", 255}, {"FF", 255}, {"fF", 255},    {"", 0},          {"1G", 16},
      {"G1", 1},   {"5 ", 80},  {"0x3C", 0x3C}, {"1a2B", 0x1A2B},
  };
  for (const auto& c : cases) EXPECT_EQ(AHex(c.text), c.value) << c.text;
}

TEST(Ascii, GivesUpperCaseHexDigitCodes) {
  // The digits 0 to 15 map to '0'-'9' and then upper-case 'A'-'F': 57 is '9', 65 is 'A' and 70 is
  // 'F'.
  EXPECT_EQ(ascii(0), '0');
  EXPECT_EQ(ascii(9), 57);
  EXPECT_EQ(ascii(10), 65);
  EXPECT_EQ(ascii(15), 70);
}

TEST(Dec2Bin, HasNoLeadingZeros) {
  // Zero and negative inputs both give the empty string.
  EXPECT_EQ(dec2bin(0), "");
  EXPECT_EQ(dec2bin(1), "1");
  EXPECT_EQ(dec2bin(5), "101");
  EXPECT_EQ(dec2bin(65535), std::string(16, '1'));
  EXPECT_EQ(dec2bin(-3), "");
}

TEST(HexValueText, PadsToWidthAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(HexValueText(0, 4), "0000");
  EXPECT_EQ(HexValueText(0xA3, 4), "00A3");
  EXPECT_EQ(HexValueText(0xAB12, 4), "AB12");
  EXPECT_EQ(HexValueText(0x10203, 6), "010203");
  // 0x10000 needs five digits, and negatives have no text, so both come back empty rather than
  // truncated.
  EXPECT_EQ(HexValueText(0x10000, 4), std::nullopt);
  EXPECT_EQ(HexValueText(-1, 4), std::nullopt);
}

TEST(Numbers, LeadingNumberAndWholeTextParsing) {
  // LeadingNumber reads the longest numeric prefix and gives 0 when there is none. A value too
  // small to represent, such as -25555e-25500, also comes out as 0.
  EXPECT_DOUBLE_EQ(LeadingNumber("433.2"), 433.2);
  EXPECT_DOUBLE_EQ(LeadingNumber("12abc"), 12);
  EXPECT_DOUBLE_EQ(LeadingNumber(""), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("."), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("1.2.3"), 1.2);
  EXPECT_DOUBLE_EQ(LeadingNumber(" -7"), -7);
  EXPECT_DOUBLE_EQ(LeadingNumber("1e3x"), 1000);
  EXPECT_DOUBLE_EQ(LeadingNumber("-25555e-25500"), 0);
  // ParseNumber, unlike LeadingNumber, refuses any text with trailing junk; spaces around the
  // number are allowed.
  EXPECT_EQ(ParseNumber("12abc"), std::nullopt);
  EXPECT_EQ(ParseNumber("abc"), std::nullopt);
  EXPECT_EQ(ParseNumber(""), std::nullopt);
  EXPECT_EQ(ParseNumber("-"), std::nullopt);
  EXPECT_EQ(ParseNumber(" 12 "), 12.0);
  EXPECT_EQ(ParseNumber("1.5"), 1.5);
  EXPECT_EQ(ParseNumber("1e3"), 1000.0);
  EXPECT_EQ(ParseNumber("-4"), -4.0);
}

TEST(KeyFilters, HexAndFrequencyBoxes) {
  const struct {
    KeyFilter filter;
    int in;
    int out;
  } cases[] = {
      {KeyFilter::Hex, 'a', 'A'},       {KeyFilter::Hex, 'f', 'F'},
      {KeyFilter::Hex, 'C', 'C'},       {KeyFilter::Hex, '7', '7'},
      {KeyFilter::Hex, 'g', 0},         {KeyFilter::Hex, '-', 0},
      {KeyFilter::Hex, ' ', 0},         {KeyFilter::Hex, 8, 8},
      {KeyFilter::Hex, 16, 0},          {KeyFilter::Frequency, '.', '.'},
      {KeyFilter::Frequency, '5', '5'}, {KeyFilter::Frequency, 'e', 0},
      {KeyFilter::Frequency, '-', 0},   {KeyFilter::Frequency, 8, 8},
      {KeyFilter::Frequency, ',', '.'}, {KeyFilter::Hex, ',', 0},
      {KeyFilter::None, 'x', 'x'},
  };
  // The result is the key to keep, possibly upper-cased or turned into '.', or 0 to drop it.
  // Backspace (8) passes both filters, but 16 does not pass the hex filter.
  for (const auto& c : cases) EXPECT_EQ(FilterKey(c.filter, c.in), c.out) << c.in;
}

}  // namespace
}  // namespace rfreg
