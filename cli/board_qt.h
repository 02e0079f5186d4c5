#pragma once

namespace rfreg::cli {

// Qt SerialPort wants an application object; made once, when a real port is first used.
void EnsureQtApplication();

}  // namespace rfreg::cli
