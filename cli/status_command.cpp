// SPDX-License-Identifier: GPL-3.0-or-later
// `status`: every status field, as text lines or one JSON object per read.
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/board_run.h"
#include "cli/chip_view_commands.h"

namespace rfreg::cli {
namespace {

struct StatusArgs {
  BoardArgs board;
  bool json = false;
  int watchMs = 0;
  int count = 0;
};

void PrintReading(const StatusReading& reading, std::chrono::steady_clock::time_point start,
                  bool json) {
  if (!json) {
    for (const StatusValue& v : reading.values) {
      std::cout << v.registerId << " " << v.label << "=" << v.value << "\n";
    }
    std::cout.flush();
    return;
  }
  nlohmann::ordered_json registers = nlohmann::ordered_json::object();
  for (const StatusValue& v : reading.values) registers[v.registerId][v.label] = v.value;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reading.at - start).count();
  const nlohmann::ordered_json document = {{"time_ms", ms}, {"registers", registers}};
  std::cout << document.dump() << std::endl;
}

void WatchStatus(Operations& ops, const StatusArgs& args) {
  const auto start = std::chrono::steady_clock::now();
  const auto period = std::chrono::milliseconds(args.watchMs);
  for (int n = 1;; ++n) {
    const StatusReading reading = ops.ReadStatus();
    if (!reading.ok) {
      std::cerr << "rfreg-cli: " << ops.panel().Status() << "\n";
      if (args.watchMs > 0) std::cerr << "rfreg-cli: " << WatchStopText(reading) << "\n";
      return;
    }
    PrintReading(reading, start, args.json);
    if (args.watchMs <= 0 || n == args.count) return;
    if (!args.json) std::cout << "\n";
    // Reads keep their schedule however long each one takes.
    std::this_thread::sleep_until(start + n * period);
  }
}

}  // namespace

void AddStatusCommand(CLI::App& app, Context& ctx, const Command& command) {
  auto args = std::make_shared<StatusArgs>();
  args->board.ownOutput = true;
  CLI::App* cmd = app.add_subcommand(std::string(command.cli), std::string(command.help));
  AddBoardOptions(*cmd, args->board, command.readsSettings);
  cmd->add_flag("--json", args->json, "print one JSON object per read, one line each");
  CLI::Option* watch = cmd->add_option("--watch", args->watchMs, "read again every MS milliseconds")
                           ->option_text("MS")
                           ->check(CLI::PositiveNumber);
  cmd->add_option("--count", args->count, "stop after N reads (without it: until a read fails)")
      ->option_text("N")
      ->check(CLI::PositiveNumber)
      ->needs(watch);
  cmd->callback([&ctx, args] {
    RunBoardCommand(ctx, args->board, nullptr,
                    [args](Operations& ops) { WatchStatus(ops, *args); });
  });
}

}  // namespace rfreg::cli
