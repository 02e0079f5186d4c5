// The frames of Load All from the start-up settings, in wire order (CR not shown).
#pragma once

#include <string>
#include <vector>

namespace rfreg::testing {

inline const std::vector<std::string> kLoadAllStartupFrames = {
    // 0x00..0x07
    "$WC000020", "$WC010021", "$WC02D800", "$WC030000",
    "$WC040620", "$WC050024", "$WC060000", "$WC070000",
    // Page A 0..15: page select, then 0x08
    "$WC070000", "$WC081540", "$WC071000", "$WC080000",
    "$WC072000", "$WC080000", "$WC073000", "$WC080000",
    "$WC074000", "$WC080000", "$WC075000", "$WC080000",
    "$WC076000", "$WC080000", "$WC077000", "$WC080000",
    "$WC078000", "$WC080000", "$WC079000", "$WC080000",
    "$WC07A000", "$WC080000", "$WC07B000", "$WC080000",
    "$WC07C000", "$WC080000", "$WC07D000", "$WC08403F",
    "$WC07E000", "$WC081285", "$WC07F000", "$WC080000",
    // Page B 0..20: page select, then 0x09 or its byte register
    "$WC070000", "$WC090037",
    "$WC070080", "$WC090000",
    "$WC070100", "$WC090000",
    "$WC070180", "$WC091800",
    "$WC070200", "$WC090000",
    "$WC070280", "$WC090000",
    "$WC070300", "$WC090000",
    "$WC070380", "$WC090000",
    "$WC070400", "$WC090000",
    "$WC070480", "$WB091000000000000000000000000000000000",
    "$WC070500", "$WB091000000000000000000000000000000000",
    "$WC070580", "$WC090000",
    "$WC070600", "$WB09110000000000000000000000000000000000",
    "$WC070680", "$WC090000",
    "$WC070700", "$WB0903000000",
    "$WC070780", "$WC090000",
    "$WC070800", "$WC090000",
    "$WC070880", "$WC090000",
    "$WC070900", "$WC090000",
    "$WC070980", "$WC090000",
    "$WC070A00", "$WC090000",
    // 0x0A..0x0F, then the 4-byte ID
    "$WC0A1890", "$WC0B500B", "$WC0C0000", "$WC0D0002",
    "$WC0E0000", "$WC0F0000", "$WI00000000",
};

}  // namespace rfreg::testing
