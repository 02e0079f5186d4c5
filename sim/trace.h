#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// One trace line: milliseconds since start with three decimals, a blank, the
// direction ('>' frame received, '<' reply sent), a blank and the bytes, every
// byte outside 0x21..0x7E written \xHH. Ends with a newline.
[[nodiscard]] std::string TraceLine(std::chrono::nanoseconds sinceStart, char direction,
                                    const uint8_t* data, size_t n);

}  // namespace sim
