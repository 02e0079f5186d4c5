// Kept apart from the core headers: Qt's keyword macros must not meet them.
#include "cli/board_qt.h"

#include <QCoreApplication>

namespace rfreg::cli {

void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "rfreg-cli";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

}  // namespace rfreg::cli
