// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a field by what the user remembers of it: its name, its label text, its bit
// label or the caption of its register, in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"

namespace rfreg {

struct FieldHit {
  const RegisterDesc* reg;
  const FieldDesc* field;
  std::string control;  // "Check_PA13_15"
  std::string text;     // one line for a result list: "FEP - FIFO end pointer  (PA0D FIFO …)"
};

// Every field that matches `query` (blanks around it ignored), in table order; none
// for an empty query.
std::vector<FieldHit> SearchFields(std::string_view query);

// A field's tool tip: its label, its register and its bits.
std::string FieldDescription(const RegisterDesc& reg, const FieldDesc& field);

}  // namespace rfreg
