// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace rfreg::cli {

// Standard error goes to a terminal, where a progress line may rewrite itself.
bool StderrIsTerminal();

}  // namespace rfreg::cli
