// Start-up field defaults: every field control gets its default and every
// register is computed from them by its own editing rule.
#pragma once

#include "model/panel.h"

namespace rfreg {

// One block per register, in table order: the defaults, then the register's
// closing event. Leaves ConfigDirty as the rules left it (-1).
void ApplyFieldDefaults(Panel& panel);

}  // namespace rfreg
