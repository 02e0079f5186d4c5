// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for a network link's socket in the application's event loop, so that the
// window is served while a command waits, and nothing wakes the program but the
// socket, the deadline or the window's own events.
#pragma once

#include "link/gensio_link.h"

namespace rfreg {

// An EventLoopWait on Qt's event loop; empty without an application object.
EventLoopWait ApplicationEventLoopWait();

}  // namespace rfreg
