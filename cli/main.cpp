#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"rfreg-cli: register settings and board commands for the RF transceiver"};
  app.require_subcommand(1);
  rfreg::cli::Context ctx;
  rfreg::cli::AddSettingsCommands(app, ctx);
  rfreg::cli::AddBoardCommands(app, ctx);
  rfreg::cli::AddExportCommand(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  return ctx.exitCode;
}
