// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

namespace rfreg::cli {

// Qt SerialPort wants an application object; made once, when a real port is first used.
void EnsureQtApplication();

// Runs every job on a thread of its own, all at once, and returns when all have ended.
// Qt threads: a Qt serial port works only on a thread that Qt started.
void RunOnThreads(const std::vector<std::function<void()>>& jobs);

}  // namespace rfreg::cli
