// The trace line format, shared by rfreg-sim's trace and rfreg-cli's --trace so
// that both read alike. It is a target of its own (rfreg_trace) beside the
// simulator, since it carries no board behaviour: the host may use it without
// sharing any of the board's code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// One trace line: milliseconds since start with three decimals, a blank, the
// direction ('>' towards the board, '<' from it), a blank and the bytes, every
// byte outside 0x21..0x7E written \xHH; then a blank and `note` when one is given.
// Ends with a newline.
[[nodiscard]] std::string TraceLine(std::chrono::nanoseconds sinceStart, char direction,
                                    const uint8_t* data, size_t n, std::string_view note = {});

}  // namespace sim
