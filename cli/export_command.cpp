// SPDX-License-Identifier: GPL-3.0-or-later
// export: the settings as a C header, JSON or CSV.
#include <iostream>
#include <memory>
#include <string>

#include "cli/settings_io.h"
#include "cli/subcommands.h"
#include "export/exports.h"

namespace rfreg::cli {

namespace {

struct ExportArgs {
  std::string file;
  bool fromDefaults = false;
  std::string format;
  std::string output;
};

}  // namespace

void AddExportCommand(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<ExportArgs>();
  CLI::App* command = app.add_subcommand(
      "export",
      "write the settings of a .cfg file (or the start-up settings) for other programs:\n"
      "c: a C header for firmware (register values, byte-string pages, Load All as data,\n"
      "the ID code); json and csv: the register values and every field");
  command->add_option("FILE", args->file, "settings file");
  command->add_flag("--defaults", args->fromDefaults,
                    "export the start-up settings instead of FILE");
  command->add_option("--format", args->format, "c, json or csv")
      ->required()
      ->check(CLI::IsMember({"c", "json", "csv"}));
  command->add_option("-o,--output", args->output, "file to write (default: standard output)");
  command->callback([&ctx, args] {
    // Exactly one source is allowed. --defaults together with FILE (true == true) fails, and so
    // does neither (false == false).
    if (args->fromDefaults == !args->file.empty()) {
      Fail(ctx, "export: give FILE or --defaults");
      return;
    }
    Document settings;
    std::string error;
    // With --defaults the file name is still empty when it is handed to LoadSettings.
    if (!LoadSettings(settings, args->file, &error)) {
      Fail(ctx, error);
      return;
    }
    const std::string text =
        ExportText(TakeSnapshot(settings.panel()), *ExportFormatNamed(args->format));
    if (args->output.empty()) {
      // Without -o the text goes to stdout. Otherwise it is written whole through
      // WriteFileAtomically, and a failure fails the command.
      std::cout << text;
    } else if (!WriteFileAtomically(args->output, text, &error)) {
      Fail(ctx, error);
    }
  });
}

}  // namespace rfreg::cli
