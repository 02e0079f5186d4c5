// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between register values and the texts of boxes, frames and logs,
// and the keystroke filters of the hexadecimal and frequency boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/number_text.h"

namespace rfreg {

// Text read as hexadecimal digits, either case; any other character is a zero digit
// (it still shifts the value). Empty text gives 0. Wraps modulo 2^64 on absurdly long text.
uint64_t AHex(std::string_view text);

// Character code of the upper-case hex digit of 0..15.
int ascii(int value);

// Binary digits without leading zeros; 0 and negative numbers give "".
std::string dec2bin(int64_t n);

// Upper-case hex, zero-padded to `width`; nullopt when the value needs more digits
// than the width or is negative (such a value has no list text).
std::optional<std::string> HexValueText(int64_t value, int width);

// Upper-case hex without leading zeros ("5", "AB", "0").
std::string HexNoPad(uint64_t value);

// Numbers are read and written with the "C" rules whatever the user's locale: a
// point before the fraction, no grouping. Values are correctly rounded.

// The number written at the start of a text, as a field box reads it: leading blanks,
// an optional sign, digits, an optional point and fraction, an optional exponent. No
// number at the start gives 0. It reads exactly what ParseNumber accepts, so a text
// that passed the field guard enters the register with the value checked.
double LeadingNumber(std::string_view text);

// The whole text read as a number (blanks around it allowed, sign, fraction, exponent),
// or nullopt when it is not one. The field guard uses this.
std::optional<double> ParseNumber(std::string_view text);

// The number at the very start of a frequency text: digits with an optional point
// and fraction, nothing else (no blanks, sign or exponent). No number gives 0.
double LeadingDecimal(std::string_view text);

// Key filters: return the code to insert, or 0 to drop the key.
// Hex: the ID code and byte boxes (hex digits, a-f made upper case, backspace).
// Frequency: the calculator boxes (digits, point, backspace; a comma becomes a point).
enum class KeyFilter { None, Hex, Frequency };
int FilterKey(KeyFilter filter, int code);

}  // namespace rfreg
