// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of a settings panel named the way a user names them: by control name or by
// REG.FIELD, with the value typed, clicked or chosen as in the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/panel.h"

namespace rfreg {

// The control an edit target names: a control name ("Combo_RX1_7", "crystal_freq_0")
// or REG.FIELD ("0A.ETH", "pa0e.pml"). A field shown as several boxes (the whitening
// seed) gives all of them. Empty with `error` filled when there is no such control.
[[nodiscard]] std::vector<int> ResolveTarget(const Panel& panel, std::string_view target,
                                             std::string* error);

// Applies "TARGET=VALUE" as a user's edit: typed through the box's key filter, or
// the check box clicked, or the option chosen, each running the control's event.
// VALUE: 0/1 for a check box, the option position or a unique option text for a combo
// box, the text for a text box (refused when the box would drop a character).
[[nodiscard]] bool ApplyEdit(Panel& panel, std::string_view edit, std::string* error);

}  // namespace rfreg
