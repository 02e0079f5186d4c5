// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli load-all --each on eight boards (rfreg-sim at 57600 baud each) against
// the same command on one board: the boards run side by side, so eight should cost
// little more than one. Whole program runs, start-up included; the median of kRuns
// ratios of runs taken by turns.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kBoards = 8;
constexpr int kRuns = 7;
constexpr double kTarget = 1.2;

// Seconds one rfreg-cli run takes; negative when it failed.
double TimedRun(const std::vector<std::string>& args) {
  rfreg::testing::ProgramStart cli;
  cli.command = {RFREG_CLI_PROGRAM};
  cli.command.insert(cli.command.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  const rfreg::testing::ProgramRun run = rfreg::testing::RunProgram(std::move(cli));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run.code == 0 ? seconds : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::vector<std::unique_ptr<rfreg::testing::SimProcess>> boards;
  std::vector<std::string> each = {"load-all", "--each"};
  for (int i = 0; i < kBoards; ++i) {
    boards.push_back(std::make_unique<rfreg::testing::SimProcess>(
        RFREG_SIM_PROGRAM, std::vector<std::string>{"--baud", "57600"}));
    if (boards.back()->Path().empty()) {
      std::fprintf(stderr, "each_bench: rfreg-sim did not start\n");
      return 2;
    }
    each.push_back("--port");
    each.push_back(boards.back()->Path());
  }
  // One board and all boards by turns, so that the load of a shared machine weighs
  // on both alike.
  std::vector<double> ones, alls, ratios;
  for (int i = 0; i < kRuns; ++i) {
    const double one = TimedRun({"load-all", "--port", boards.front()->Path()});
    const double all = TimedRun(each);
    if (one < 0 || all < 0) {
      std::fprintf(stderr, "each_bench: a load-all run failed\n");
      return 2;
    }
    ones.push_back(one);
    alls.push_back(all);
    ratios.push_back(all / one);
  }
  const double one = Median(ones);
  const double all = Median(alls);
  const double ratio = Median(ratios);
  std::printf(
      "each_bench: rfreg-cli load-all, rfreg-sim at 57600 baud, median of %d runs\n"
      "one board %7.1f ms\n%d boards (--each) %7.1f ms  ratio %.3f  target <= %.1f  %s\n",
      kRuns, one * 1000, kBoards, all * 1000, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
  return ratio <= kTarget ? 0 : 1;
}
