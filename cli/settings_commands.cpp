#include "cli/commands.h"

namespace rfreg::cli {
void AddSettingsCommands(CLI::App&, Context&) {}
}  // namespace rfreg::cli
