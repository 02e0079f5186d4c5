// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Hex text helpers of the board side. The board only understands upper-case
// digits, as the PC always sends them.
namespace sim::hex {

// Value of one upper-case hex digit, or nothing for any other character.
[[nodiscard]] std::optional<int> Digit(char c);

// Parses exactly text.size() digits into a number (up to 8 digits).
[[nodiscard]] std::optional<uint32_t> Number(std::string_view text);

// Parses pairs of digits into bytes; the text must have an even length.
[[nodiscard]] std::optional<std::vector<uint8_t>> Bytes(std::string_view text);

// Appends `digits` upper-case digits of v, most significant first.
void AppendNumber(std::string& out, uint32_t v, int digits);
void AppendBytes(std::string& out, const std::vector<uint8_t>& bytes);

}  // namespace sim::hex
