// SPDX-License-Identifier: GPL-3.0-or-later
// A register value typed on the command line (`write REG VALUE`): parsed against the
// register's width and put into the settings the way the window's boxes hold it, so
// that the row's write sends exactly what it would send with that value there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"
#include "model/panel.h"

namespace rfreg::cli {

// The value's bytes, the most significant (first on the wire) first: 2 for a word
// register, the page's byte count for a byte-string page.
using RegisterValue = std::vector<uint8_t>;

// Hex digits of either case, at most 4 for a word register or twice the byte count for
// a byte-string page; fewer digits are the low ones. Nothing when the text does not fit.
[[nodiscard]] std::optional<RegisterValue> ParseRegisterValue(const RegisterDesc& r,
                                                              std::string_view text);

// The accepted form for the usage message: "1 to 4 hex digits".
[[nodiscard]] std::string RegisterValueForm(const RegisterDesc& r);

// A word register's image cell, or a byte page's boxes (hex boxes, or the decimal
// boxes of its byte fields), set to `value`.
void PutRegisterValue(Panel& panel, const RegisterDesc& r, const RegisterValue& value);

}  // namespace rfreg::cli
