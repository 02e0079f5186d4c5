// SPDX-License-Identifier: GPL-3.0-or-later
// Load All's plan for the settings of a snapshot: the writes the exports print are
// those Load All and Write ID send.
#pragma once

#include <vector>

#include "export/snapshot.h"
#include "ops/load_all_plan.h"

namespace rfreg {

std::vector<PlannedWrite> LoadAllPlanOf(const Snapshot& s);

}  // namespace rfreg
