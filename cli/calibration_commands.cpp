// SPDX-License-Identifier: GPL-3.0-or-later
// `init-rf --json` and `sweep`: calibration records as JSON or text lines.
#include <array>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/board_run.h"
#include "cli/chip_view_commands.h"
#include "cli/settings_io.h"
#include "export/board_json.h"

namespace rfreg::cli {
namespace {

// "490 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK"; a run that
// read nothing: "490 MHz: No result".
std::string RecordLine(const CalibrationRecord& r) {
  constexpr std::array<const char*, 8> kNames = {"FB", "FBCF", "VCB", "VCCF",
                                                 "VB", "VBCF", "RLM", "RHM"};
  const std::array<std::string, 8> readings = ReadingTexts(r);
  std::string line = FrequencyText(r.rfMhz) + " MHz: ";
  if (r.HasReadings()) {
    for (size_t k = 0; k < kNames.size(); ++k) line += kNames[k] + ("=" + readings[k]) + " ";
  }
  return line + OutcomeText(r.outcome);
}

void PrintRecord(const CalibrationRecord& r, bool json) {
  if (json) {
    std::cout << CalibrationRecordJson(r).dump() << std::endl;
  } else {
    std::cout << RecordLine(r) << std::endl;
  }
}

// Each run's record as soon as it is done.
class PrintingProgress : public SweepProgress {
 public:
  PrintingProgress(Operations& ops, bool json) : ops_(ops), json_(json) {}
  void Progress(int done, int /*total*/) override {
    if (done > 0) PrintRecord(ops_.History().Records().back(), json_);
  }
  bool Cancelled() override { return false; }

 private:
  Operations& ops_;
  bool json_;
};

struct CalibrationArgs {
  BoardArgs board;  // its --json: records as JSON
  double from = 0, to = 0, step = 0;
};

}  // namespace

void AddInitRfCommand(CLI::App& app, Context& ctx, const Command& command) {
  auto args = std::make_shared<CalibrationArgs>();
  CLI::App* cmd = app.add_subcommand(std::string(command.cli), std::string(command.help));
  AddBoardOptions(*cmd, args->board, command.readsSettings);
  const auto run = [row = &command](Operations& ops) { ops.Run(*row); };
  cmd->callback([&ctx, args, run] {
    // --json: the board's object with the run's record as its "result", on one board
    // as on many, so that a script reads both alike.
    RunBoardCommand(ctx, args->board, nullptr, run, [](Operations& ops) {
      if (ops.History().Records().empty()) return nlohmann::ordered_json::object();
      return CalibrationRecordJson(ops.History().Records().back());
    });
  });
}

void AddSweepCommand(CLI::App& app, Context& ctx, const Command& command) {
  auto args = std::make_shared<CalibrationArgs>();
  args->board.ownOutput = true;
  CLI::App* cmd = app.add_subcommand(std::string(command.cli), std::string(command.help));
  AddBoardOptions(*cmd, args->board, command.readsSettings);
  cmd->add_option("--from", args->from, "first RF frequency, MHz")->option_text("A")->required();
  cmd->add_option("--to", args->to, "last RF frequency, MHz")->option_text("B")->required();
  cmd->add_option("--step", args->step, "step, MHz")->option_text("S")->required();
  cmd->callback([&ctx, args] {
    std::string error;
    const auto plan = SweepFrequencies(args->from, args->to, args->step, &error);
    if (!plan) {
      Fail(ctx, error);
      return;
    }
    RunBoardCommand(ctx, args->board, nullptr, [args, &plan](Operations& ops) {
      PrintingProgress progress(ops, args->board.json);
      static_cast<void>(ops.CalibrationSweep(*plan, progress));
    });
  });
}

}  // namespace rfreg::cli
