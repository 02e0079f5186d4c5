// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <iostream>
#include <string>

#include "cli/subcommands.h"
#include "cli/synth_command.h"
#include "rfreg/version.h"

int main(int argc, char** argv) {
  // The user's locale, as every program and the window have it; the core writes and
  // reads its numbers with the C rules whatever it is.
  std::setlocale(LC_ALL, "");
  CLI::App app{"rfreg-cli: register settings and board commands for the RF transceiver"};
  app.require_subcommand(1);
  app.set_version_flag("--version", rfreg::VersionText("rfreg-cli"),
                       "Show the version and the licence");
  app.footer(rfreg::kLicenceLine);
  rfreg::cli::Context ctx;
  rfreg::cli::AddSettingsCommands(app, ctx);
  rfreg::cli::AddBoardCommands(app, ctx);
  rfreg::cli::AddLinkTestCommand(app, ctx);
  rfreg::cli::AddSynthCommand(app, ctx);
  rfreg::cli::AddExportCommand(app, ctx);
  rfreg::cli::AddDecodeTraceCommand(app, ctx);
  rfreg::cli::AddDoctorCommand(app, ctx);
  // CLI11 takes an unknown first word for a missing subcommand; say what it is.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    const auto named = app.get_subcommands([&](CLI::App* c) { return c->check_name(word); });
    if (named.empty()) {
      std::cerr << "rfreg-cli: unknown subcommand \"" << word
                << "\"; rfreg-cli --help lists the subcommands\n";
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  return ctx.exitCode;
}
