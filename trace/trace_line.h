// SPDX-License-Identifier: GPL-3.0-or-later
// The trace line format, shared by rfreg-sim's trace and rfreg-cli's --trace so
// that both read alike. A library of its own (rfreg_trace) that carries no board
// behaviour: the simulator and the host use it without sharing any other code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trace {

// One trace line: milliseconds since start with three decimals, a blank, the
// direction ('>' towards the board, '<' from it), a blank and the bytes, every
// byte outside 0x21..0x7E written \xHH; then a blank and `note` when one is given.
// Ends with a newline.
[[nodiscard]] std::string TraceLine(std::chrono::nanoseconds sinceStart, char direction,
                                    const uint8_t* data, size_t n, std::string_view note = {});

// The bytes as a trace line writes them: 0x21..0x7E as they are, every other byte \xHH.
[[nodiscard]] std::string TraceBytes(const uint8_t* data, size_t n);

// One line of a trace file, read back.
struct TraceRecord {
  std::chrono::microseconds at{};
  char direction = '>';
  std::vector<uint8_t> bytes;
  std::string note;  // "(discarded)", or empty
};

// The inverse of TraceLine for one line without its newline (a CR before it is
// ignored); nullopt when the line does not have that form.
[[nodiscard]] std::optional<TraceRecord> ParseTraceLine(std::string_view line);

}  // namespace trace
