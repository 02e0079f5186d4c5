// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board.h"
#include "sim/line.h"

// Parsers for the command-line values of rfreg-sim. Each returns nothing and
// sets `error` when the text is not valid.
namespace sim {

// KIND:CMD[:N] with KIND silent, nak, short, garbage, crlf, echo, late=MS,
// split=MS, flood=MS or dup=MS.
[[nodiscard]] std::optional<Fault> ParseFault(std::string_view text, std::string& error);

// flip=REG:BIT: REG 00..0F but the windows 08 and 09, PA00..PA0F or PB00..PB14
// (either case); BIT 0..15, on a byte page 0 up to 8 times its byte count less 1.
[[nodiscard]] bool IsFlip(std::string_view faultText);
[[nodiscard]] std::optional<BitFlip> ParseFlip(std::string_view text, std::string& error);

// MS[:JITTER]: a USB adapter's latency timer of MS ms (1..255, as an adapter
// takes), each tick late by up to JITTER ms (0..255, default 0).
[[nodiscard]] std::optional<LatencyTimer> ParseLatency(std::string_view text, std::string& error);

// Comma-separated list of fb, vc, vb; sets the matching fail flags.
[[nodiscard]] bool ParseCalFail(std::string_view text, Options& opts, std::string& error);

// 2 to 16 hex digits (an even count, either case): the ID's leading bytes;
// the remaining bytes are 0.
[[nodiscard]] std::optional<std::vector<uint8_t>> ParseId(std::string_view text,
                                                          std::string& error);

// One hex byte a line (optional 0x, either case, blank lines skipped), at most
// 64; bytes the text does not give are 0.
[[nodiscard]] std::optional<std::vector<uint8_t>> ParseFifoText(std::string_view text,
                                                                std::string& error);

}  // namespace sim
