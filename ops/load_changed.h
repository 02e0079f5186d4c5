// SPDX-License-Identifier: GPL-3.0-or-later
// "Load changed only": Load All's plan cut down to the rows the chip is not known to
// hold as the plan writes them.
#pragma once

#include <span>
#include <vector>

#include "ops/chip_state.h"
#include "ops/load_all_plan.h"

namespace rfreg {

// True when the step's row is unknown on the chip, known only from a read that does
// not tell all its fields and the bits of no field, or the chip's value differs from the
// step's in a field it tells or a bit of no field (a byte-string page: in any byte). The
// ID code is not kept in the chip state and always goes.
bool StepChanged(std::span<const PlannedWrite> step, const ChipState& chip);

// The whole steps of `plan` (a page's select with its write) that StepChanged keeps,
// in plan order.
std::vector<PlannedWrite> PlanChangedOnly(std::span<const PlannedWrite> plan,
                                          const ChipState& chip);

}  // namespace rfreg
