// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C and SIGTERM during a board command: noted instead of ending the program at
// once, so that the command stops after the exchange in progress (a scan waiting for
// network ports stops at once), tells what it did and exits 128 + the signal. A
// second signal ends the program as usual.
#pragma once

#include <chrono>

namespace rfreg::cli {

// From now on SIGINT and SIGTERM are taken by a thread of their own. Call on the main
// thread before any other thread starts: the threads made later inherit the block.
void CatchInterrupts();
// The signal that arrived; 0 while none did.
int InterruptSignal();
// Sleeps until `deadline`, or less when a signal arrives; true when one did.
bool SleepUnlessInterrupted(std::chrono::steady_clock::time_point deadline);

}  // namespace rfreg::cli
