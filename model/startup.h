// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up field defaults: every field control gets its default and every
// register is computed from them by its own editing rule.
#pragma once

#include "model/panel.h"

namespace rfreg {

// One block per register, in table order: the defaults, then the register's
// closing event. Leaves ConfigDirty as the rules left it (-1).
void ApplyFieldDefaults(Panel& panel);

// The whole start-up state in its order: field defaults, the first register frame,
// the calculator inputs (12.8/12.8/433.2 and 12/12/432; the calculator must already
// be attached to the panel), the start-up tabs, row 0 of the main list, and the
// settings marked unchanged.
void StartUp(Panel& panel);

}  // namespace rfreg
