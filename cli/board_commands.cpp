// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli board commands, built from the command table: each one button or list
// click of the window.
#include <array>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/board_run.h"
#include "cli/chip_view_commands.h"
#include "cli/read_reports.h"
#include "cli/register_value.h"
#include "cli/settings_io.h"
#include "cli/subcommands.h"
#include "model/fields.h"
#include "ops/command_table.h"

namespace rfreg::cli {
namespace {

// The list row of a list-caption id ("0A", "PA03", "PB14"); a usage error when the
// register has nothing to write or read ("----" in that list).
bool FindRow(Context& ctx, const std::string& id, bool write, Group* group, int* row) {
  // FindRegisterById gives null for an id outside the three lists.
  const RegisterDesc* r = FindRegisterById(id);
  if (r == nullptr) {
    Fail(ctx, "unknown register " + id + " (00..0F, PA00..PA0F, PB00..PB14)");
    return false;
  }
  // The flag is checked for the requested direction only, so a register may be readable but not
  // writable.
  if (!(write ? r->writable : r->readable)) {
    Fail(ctx, "register " + id + " cannot be " + (write ? "written" : "read") +
                  " (\"----\" in the " + (write ? "write" : "read") + " list)");
    return false;
  }
  *group = r->group;
  *row = r->number;
  return true;
}

// One Args is shared by every subcommand that takes it, through the shared_ptr made in
// AddBoardCommands; each callback reads only the fields its own parse filled.
struct Args {
  BoardArgs board;
  std::string reg;
  std::string value;  // write REG VALUE, when VALUE is given
  std::string strobe;
  std::string dataFile;
};

// The config option is added only when the table row reads settings.
CLI::App* Subcommand(CLI::App& app, const Command& c, std::string_view name, Args& args) {
  CLI::App* cmd = app.add_subcommand(std::string(name), std::string(c.help));
  AddBoardOptions(*cmd, args.board, c.readsSettings);
  return cmd;
}

// `strobe NAME`: one subcommand for every strobe of the table.
void AddStrobe(CLI::App& app, Context& ctx, const std::shared_ptr<Args>& args,
               const Command& first) {
  // Every strobe name in the table becomes an allowed value of NAME, so an unknown name is a usage
  // error before any callback runs.
  std::vector<std::string> names;
  for (const Command& c : Commands()) {
    if (c.kind == CommandKind::Strobe) names.emplace_back(c.cli);
  }
  // The "strobe" subcommand takes its help text and settings flag from the first strobe row.
  CLI::App* strobe = Subcommand(app, first, "strobe", *args);
  strobe->add_option("NAME", args->strobe)->required()->check(CLI::IsMember(names));
  strobe->callback([&ctx, args] {
    // Runs the board command for each table strobe whose cli name equals the NAME given.
    for (const Command& c : Commands()) {
      if (c.kind != CommandKind::Strobe || c.cli != args->strobe) continue;
      RunBoardCommand(ctx, args->board, nullptr,
                      [command = &c](Operations& ops) { ops.Run(*command); });
    }
  });
}

void AddRowCommand(CLI::App& app, Context& ctx, const std::shared_ptr<Args>& args,
                   const Command& c) {
  const bool write = c.kind == CommandKind::WriteRow;
  CLI::App* cmd = Subcommand(app, c, c.cli, *args);
  cmd->add_option("REG", args->reg, "00..0F, PA00..PA0F or PB00..PB14")->required();
  // valueOption stays null for read rows, which is how the callback tells that no VALUE option
  // exists.
  CLI::Option* valueOption = nullptr;
  if (write) {
    valueOption =
        cmd->add_option("VALUE", args->value,
                        "Write this hex value instead of the settings' (up to 4 digits; a byte\n"
                        "page: twice its byte count, the first byte on the wire first)");
  }
  cmd->callback([&ctx, args, write, valueOption] {
    // Reads merge their row report beside the log in JSON, while writes have no report.
    args->board.reportBeside = !write;
    Group group = Group::Main;
    int row = 0;
    if (!FindRow(ctx, args->reg, write, &group, &row)) return;
    Prepare prepare;
    // count() is nonzero only when VALUE was given; otherwise prepare stays empty and the write
    // sends the settings' value.
    if (valueOption != nullptr && valueOption->count() > 0) {
      // Dereferenced without a check, because FindRow has just found this group and row.
      const RegisterDesc& r = *FindRegister(group, row);
      const std::optional<RegisterValue> value = ParseRegisterValue(r, args->value);
      if (!value) {
        Fail(ctx, "value " + args->value + " does not fit register " + args->reg + " (" +
                      RegisterValueForm(r) + ")");
        return;
      }
      // Runs before the scan and puts the parsed value into the panel for WriteRow to send;
      // returning true lets the run go on.
      prepare = [&r, value = *value](Operations& ops) {
        PutRegisterValue(ops.panel(), r, value);
        return true;
      };
    }
    RunBoardCommand(
        ctx, args->board, prepare,
        [=](Operations& ops) { write ? ops.WriteRow(group, row) : ops.ReadRow(group, row); },
        write ? Report() : RowReadReport(*FindRegister(group, row)));
  });
}

// The --json data of the commands that bring something back beside their log: the
// data read, or the registers Load All could not write.
Report ReportOf(const Command& c) {
  // Any command not listed here gets an empty Report, so nothing is printed beside its log.
  if (c.id == CommandId::ReadId) return IdReadReport();
  if (c.id == CommandId::ReadRxFifo) return FifoReadReport();
  if (c.id == CommandId::LoadAll) return LoadAllReport();
  return {};
}

void AddPlain(CLI::App& app, Context& ctx, const std::shared_ptr<Args>& args, const Command& c) {
  CLI::App* cmd = Subcommand(app, c, c.cli, *args);
  const auto run = [command = &c](Operations& ops) { ops.Run(*command); };
  if (!c.dataFile) {
    cmd->callback([&ctx, args, run, report = ReportOf(c)] {
      // reportBeside is true exactly when the command has a report.
      args->board.reportBeside = static_cast<bool>(report);
      RunBoardCommand(ctx, args->board, nullptr, run, report);
    });
    return;
  }
  cmd->add_option("DATAFILE", args->dataFile, "one hex byte a line, 64 lines used")->required();
  cmd->callback([&ctx, args, run] {
    const std::string path = args->dataFile;
    // The FIFO file is loaded in prepare, before the port is opened; a load error is reported, and
    // the false return makes RunBoardCommand end with exit code 2.
    RunBoardCommand(
        ctx, args->board,
        [&ctx, path](Operations& ops) {
          std::string error;
          if (ops.LoadFifoFile(path, &error)) return true;
          Fail(ctx, error);
          return false;
        },
        run);
  });
}

}  // namespace

// Walks the command table in order, skips rows with no cli name, and hands each row to the adder
// for its kind.
void AddBoardCommands(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<Args>();
  // Only one "strobe" subcommand is made, however many strobe rows the table holds.
  bool strobeAdded = false;
  for (const Command& c : Commands()) {
    if (c.cli.empty()) continue;
    switch (c.kind) {
      case CommandKind::Scan: {
        CLI::App* scan = Subcommand(app, c, c.cli, *args);
        scan->callback([&ctx, args] { RunScan(ctx, args->board); });
        break;
      }
      case CommandKind::WriteRow:
      case CommandKind::ReadRow:
        AddRowCommand(app, ctx, args, c);
        break;
      case CommandKind::Strobe:
        if (!strobeAdded) AddStrobe(app, ctx, args, c);
        strobeAdded = true;
        break;
      case CommandKind::Plain:
        // These plain commands have adders of their own; any other plain command goes through
        // AddPlain.
        if (c.id == CommandId::ReadAll) {
          AddReadAllCommand(app, ctx, c);
        } else if (c.id == CommandId::Verify) {
          AddVerifyCommand(app, ctx, c);
        } else if (c.calibrationRecord) {
          AddInitRfCommand(app, ctx, c);
        } else {
          AddPlain(app, ctx, args, c);
        }
        break;
      case CommandKind::StatusRead:
        AddStatusCommand(app, ctx, c);
        break;
      case CommandKind::Sweep:
        AddSweepCommand(app, ctx, c);
        break;
    }
  }
}

}  // namespace rfreg::cli
