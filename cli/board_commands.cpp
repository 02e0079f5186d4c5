#include "cli/commands.h"

namespace rfreg::cli {
void AddBoardCommands(CLI::App&, Context&) {}
}  // namespace rfreg::cli
