// SPDX-License-Identifier: GPL-3.0-or-later
// `status`: every status field, as text lines or one JSON object per read.
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/board_run.h"
#include "cli/chip_view_commands.h"
#include "cli/interrupt.h"
#include "export/board_json.h"
#include "ops/calibration.h"

namespace rfreg::cli {
namespace {

struct StatusArgs {
  BoardArgs board;  // its --json: one JSON object per read
  int watchMs = 0;
  int count = 0;
};

// When a watch began, on the steady clock that times the reads and on the wall clock
// that the user compares with other logs.
struct WatchStart {
  std::chrono::steady_clock::time_point steady = std::chrono::steady_clock::now();
  std::chrono::system_clock::time_point wall = std::chrono::system_clock::now();
};

// "14:03:07.123 ": the local wall-clock time of a read.
std::string ClockPrefix(const StatusReading& reading, const WatchStart& start) {
  const auto wall = start.wall + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     reading.at - start.steady);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch());
  const auto milli = static_cast<int>((ms.count() % 1000 + 1000) % 1000);
  std::string text = LocalTimeText(wall).substr(11) + ".";
  if (milli < 100) text += milli < 10 ? "00" : "0";
  return text + std::to_string(milli) + " ";
}

void PrintReading(const StatusReading& reading, const WatchStart& start, bool json, bool watch) {
  if (!json) {
    // Watched reads carry their time; a single read stays as it always printed.
    const std::string prefix = watch ? ClockPrefix(reading, start) : "";
    for (const StatusValue& v : reading.values) {
      std::cout << prefix << v.registerId << " " << v.label << "=" << v.value << "\n";
    }
    std::cout.flush();
    return;
  }
  std::cout << StatusReadingJson(reading, start.steady).dump() << std::endl;
}

void WatchStatus(Operations& ops, const StatusArgs& args) {
  const WatchStart watchStart;
  const auto start = watchStart.steady;
  const auto period = std::chrono::milliseconds(args.watchMs);
  for (int n = 1;; ++n) {
    const StatusReading reading = ops.ReadStatus();
    // Stopped by a signal: the reads printed so far are what was done.
    if (ops.protocol().Interrupted()) return;
    if (!reading.ok) {
      std::cerr << "rfreg-cli: " << ops.panel().Status() << "\n";
      if (args.watchMs > 0) std::cerr << "rfreg-cli: " << WatchStopText(reading) << "\n";
      return;
    }
    PrintReading(reading, watchStart, args.board.json, args.watchMs > 0);
    if (args.watchMs <= 0 || n == args.count) return;
    if (!args.board.json) std::cout << "\n";
    // Reads keep their schedule however long each one takes.
    if (SleepUnlessInterrupted(start + n * period)) return;
  }
}

}  // namespace

void AddStatusCommand(CLI::App& app, Context& ctx, const Command& command) {
  auto args = std::make_shared<StatusArgs>();
  CLI::App* cmd = app.add_subcommand(std::string(command.cli), std::string(command.help));
  AddBoardOptions(*cmd, args->board, command.readsSettings);
  CLI::Option* watch = cmd->add_option("--watch", args->watchMs, "read again every MS milliseconds")
                           ->option_text("MS")
                           ->check(CLI::PositiveNumber);
  cmd->add_option("--count", args->count, "stop after N reads (without it: until a read fails)")
      ->option_text("N")
      ->check(CLI::PositiveNumber)
      ->needs(watch);
  cmd->callback([&ctx, args] {
    if (!args->board.each) {
      args->board.ownOutput = true;
      RunBoardCommand(ctx, args->board, nullptr,
                      [args](Operations& ops) { WatchStatus(ops, *args); });
      return;
    }
    // On many boards: one read each, its fields joining each board's result.
    auto readings = std::make_shared<std::map<Operations*, StatusReading>>();
    auto guard = std::make_shared<std::mutex>();
    const auto start = std::chrono::steady_clock::now();
    RunBoardCommand(
        ctx, args->board, nullptr,
        [readings, guard](Operations& ops) {
          StatusReading reading = ops.ReadStatus();
          const std::lock_guard<std::mutex> lock(*guard);
          (*readings)[&ops] = std::move(reading);
        },
        [readings, guard, start](Operations& ops) {
          const std::lock_guard<std::mutex> lock(*guard);
          const auto it = readings->find(&ops);
          if (it == readings->end() || !it->second.ok) return nlohmann::ordered_json::object();
          return StatusReadingJson(it->second, start);
        });
  });
}

}  // namespace rfreg::cli
