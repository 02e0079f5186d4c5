// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/settings_io.h"

#include <iostream>

namespace rfreg::cli {

bool LoadSettings(Document& settings, const std::string& path, std::string* error) {
  // With an empty path nothing is opened, the Document keeps the settings it was built with, and
  // `error` is left untouched.
  if (path.empty()) return true;
  return settings.Open(path, error);
}

CLI::Option* AddConfigOption(CLI::App& command, std::string& path) {
  return command.add_option("--config", path,
                            "settings file to start from (default: the start-up settings)");
}

void Fail(Context& ctx, const std::string& message) {
  std::cerr << "rfreg-cli: " << message << "\n";
  // Fail only records the code: callers must still return themselves.
  ctx.exitCode = 2;
}

}  // namespace rfreg::cli
