// rfreg-cli board commands: each one button or list click of the window.
#include <array>
#include <iostream>
#include <memory>

#include "cli/board_run.h"
#include "cli/commands.h"
#include "cli/settings_io.h"
#include "model/fields.h"

namespace rfreg::cli {
namespace {

constexpr std::array<const char*, 8> kStrobeNames = {
    "sleep", "idle", "standby", "pll", "rx", "tx", "d_sleep_tri", "d_sleep_high"};

struct Simple {
  const char* name;
  const char* help;
  void (Operations::*op)();
};

constexpr std::array<Simple, 8> kSimpleCommands{{
    {"load-all", "write every register and the ID code (Load All)", &Operations::LoadAll},
    {"init-rf", "reset, load and calibrate the chip, and report the results (Init. RF)",
     &Operations::InitRF},
    {"reset", "reset the chip (Reset IC)", &Operations::ResetChip},
    {"tfr", "reset the TX FIFO pointer", &Operations::ResetTxFifo},
    {"rfr", "reset the RX FIFO pointer", &Operations::ResetRxFifo},
    {"id-read", "read the ID code", &Operations::ReadId},
    {"id-write", "write the ID code", &Operations::WriteId},
    {"fifo-read", "read the 64 bytes of the RX FIFO", &Operations::ReadRxFifo},
}};

// The list row of a list-caption id ("0A", "PA03", "PB14"); a usage error when the
// register has nothing to write or read ("----" in that list).
bool FindRow(Context& ctx, const std::string& id, bool write, int* group, int* row) {
  const RegisterDesc* r = FindRegisterById(id);
  if (r == nullptr) {
    Fail(ctx, "unknown register " + id + " (00..0F, PA00..PA0F, PB00..PB14)");
    return false;
  }
  if (!(write ? r->writable : r->readable)) {
    Fail(ctx, "register " + id + " cannot be " + (write ? "written" : "read") +
                  " (\"----\" in the " + (write ? "write" : "read") + " list)");
    return false;
  }
  *group = static_cast<int>(r->group);
  *row = r->number;
  return true;
}

struct Args {
  BoardArgs board;
  std::string reg;
  std::string strobe;
  std::string dataFile;
};

CLI::App* Command(CLI::App& app, const std::string& name, const std::string& help, Args& args,
                  bool withConfig) {
  CLI::App* cmd = app.add_subcommand(name, help);
  AddBoardOptions(*cmd, args.board, withConfig);
  return cmd;
}

}  // namespace

void AddBoardCommands(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<Args>();

  CLI::App* scan = app.add_subcommand("scan", "find the board (Auto Scan) and print its port");
  AddBoardOptions(*scan, args->board, false);
  scan->callback([&ctx, args] { RunScan(ctx, args->board); });

  for (const bool write : {true, false}) {
    CLI::App* cmd = Command(app, write ? "write" : "read",
                            write ? "write one register from the settings to the chip"
                                  : "read one register back and print its status fields",
                            *args, true);
    cmd->add_option("REG", args->reg, "00..0F, PA00..PA0F or PB00..PB14")->required();
    cmd->callback([&ctx, args, write] {
      int group = 0, row = 0;
      if (!FindRow(ctx, args->reg, write, &group, &row)) return;
      RunBoardCommand(ctx, args->board, nullptr, [=](Operations& ops) {
        write ? ops.WriteRow(group, row) : ops.ReadRow(group, row);
      });
    });
  }

  CLI::App* strobe = Command(app, "strobe", "send a strobe command", *args, false);
  strobe->add_option("NAME", args->strobe)
      ->required()
      ->check(CLI::IsMember(std::vector<std::string>(kStrobeNames.begin(), kStrobeNames.end())));
  strobe->callback([&ctx, args] {
    int index = 0;
    while (args->strobe != kStrobeNames[static_cast<size_t>(index)]) ++index;
    RunBoardCommand(ctx, args->board, nullptr, [index](Operations& ops) { ops.Strobe(index); });
  });

  for (const Simple& s : kSimpleCommands) {
    const bool usesSettings = std::string(s.name) == "load-all" ||
                              std::string(s.name) == "init-rf" ||
                              std::string(s.name).starts_with("id-");
    CLI::App* cmd = Command(app, s.name, s.help, *args, usesSettings);
    const auto op = s.op;
    cmd->callback([&ctx, args, op] {
      RunBoardCommand(ctx, args->board, nullptr, [op](Operations& ops) { (ops.*op)(); });
    });
  }

  CLI::App* fifoWrite =
      Command(app, "fifo-write", "load a FIFO data file and write it to the TX FIFO", *args, false);
  fifoWrite->add_option("DATAFILE", args->dataFile, "one hex byte a line, 64 lines used")
      ->required();
  fifoWrite->callback([&ctx, args] {
    const std::string path = args->dataFile;
    RunBoardCommand(
        ctx, args->board,
        [&ctx, path](Operations& ops) {
          std::string error;
          if (ops.LoadFifoFile(path, &error)) return true;
          Fail(ctx, error);
          return false;
        },
        [](Operations& ops) { ops.WriteTxFifo(); });
  });
}

}  // namespace rfreg::cli
