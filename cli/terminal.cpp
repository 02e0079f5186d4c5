// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rfreg::cli {

// Descriptor 2 is standard error on both platforms; isatty gives nonzero for a terminal.
bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(2) != 0;
#else
  return ::isatty(2) != 0;
#endif
}

}  // namespace rfreg::cli
