// SPDX-License-Identifier: GPL-3.0-or-later
// Read-back status decode: the read-only fields of a register that was read, one log
// line per field, from the status fields of the register table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/fields.h"

namespace rfreg {

// The fields printed after a read of main register / page `number` of `group`, in
// order; empty for registers that print none.
std::span<const StatusField> StatusFields(Group group, int number);

// The value of status field `f` in a register value read back.
int64_t FieldValue(const StatusField& f, int32_t value);
// Its binary digits, padded to the field's width; a longer text stays whole.
std::string FieldBits(const StatusField& f, int64_t field);

// "CSC[2:0]=5 [101]" + CR LF for each status field of the register.
std::string StatusLines(const RegisterDesc& r, int32_t value);
std::string StatusLines(Group group, int number, int32_t value);

}  // namespace rfreg
