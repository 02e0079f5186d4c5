// SPDX-License-Identifier: GPL-3.0-or-later
// Load All, Verify and Init. RF against rfreg-sim at 57600 baud, as a ratio to the time the
// bytes need on the wire (10 bits a byte, both directions; Init. RF adds its fixed
// calibration delays); Load All again with the window's chip column worked out at every
// step, and the time of one such refresh; Load All behind a USB adapter's 16 ms and 1 ms
// latency timer, with the part its end check takes. Prints the figures with their targets.

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "link/qt_serial_link.h"
#include "ops/chip_column.h"
#include "ops/operations.h"
#ifdef RFREG_BENCH_MONITOR
#include "ui/link_monitor_model.h"
#else
namespace rfreg::ui {
// Without the window's library there is no monitor to measure.
struct LinkMonitorModel {
  void Record(rfreg::TraceDirection, const rfreg::Bytes&) {}
};
}  // namespace rfreg::ui
#endif
#include "tests/support/sim_process.h"

namespace {

constexpr double kBaud = 57600;
constexpr int kRuns = 5;

struct Sample {
  double seconds;
  size_t bytes;
};

// Runs `op` kRuns times; each run's time and the bytes it put on the wire. A `monitor`
// sees every exchange as the window's link monitor does.
std::vector<Sample> Measure(rfreg::Operations& ops, const std::function<void()>& op,
                            rfreg::ui::LinkMonitorModel* monitor = nullptr) {
  size_t bytes = 0;
  ops.protocol().SetTrace([&bytes, monitor](rfreg::TraceDirection d, const rfreg::Bytes& b) {
    bytes += b.size();
    if (monitor) monitor->Record(d, b);
  });
  std::vector<Sample> samples;
  for (int i = 0; i < kRuns; ++i) {
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    op();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    samples.push_back({t.count(), bytes});
  }
  ops.protocol().SetTrace(nullptr);
  return samples;
}

bool Report(const char* name, const std::vector<Sample>& samples, double fixedDelay,
            double target) {
  std::vector<double> ratios;
  for (const Sample& s : samples) {
    ratios.push_back(s.seconds / (static_cast<double>(s.bytes) * 10 / kBaud + fixedDelay));
  }
  std::sort(ratios.begin(), ratios.end());
  const Sample& first = samples.front();
  const double bound = static_cast<double>(first.bytes) * 10 / kBaud + fixedDelay;
  std::printf(
      "%-22s %5zu bytes  bound %7.1f ms  median %7.1f ms  ratio %.3f (best %.3f)  "
      "target <= %.2f  %s\n",
      name, first.bytes, bound * 1000, ratios[ratios.size() / 2] * bound * 1000,
      ratios[ratios.size() / 2], ratios.front(), target,
      ratios[ratios.size() / 2] <= target ? "met" : "MISSED");
  return ratios[ratios.size() / 2] <= target;
}

// The chip column of all three lists, as the window works it out after each step.
size_t ChipColumns(const rfreg::Panel& panel, rfreg::Operations& ops) {
  const rfreg::LoadAllSettings settings = rfreg::SettingsOf(panel, ops.protocol().ByteRegs);
  size_t cells = 0;
  for (rfreg::Group g : {rfreg::Group::Main, rfreg::Group::PageA, rfreg::Group::PageB}) {
    cells += rfreg::ChipColumn(g, settings, ops.Chip()).size();
  }
  return cells;
}

// A host that refreshes the chip column as the window does: once a step asked for it,
// from the event loop that serves the window while the operation waits for the board.
class ColumnHost : public rfreg::QuietHost {
 public:
  explicit ColumnHost(const rfreg::Panel& panel) : panel_(panel) {}
  rfreg::Operations* ops = nullptr;
  bool refresh = false;
  int refreshes = 0;
  void SetStepCount(int, int) override {
    if (!refresh || pending_) return;
    pending_ = true;
    QTimer::singleShot(0, [this] {
      pending_ = false;
      ++refreshes;
      if (ops != nullptr) static_cast<void>(ChipColumns(panel_, *ops));
    });
  }

 private:
  const rfreg::Panel& panel_;
  bool pending_ = false;
};

// Load All against a board behind a USB adapter whose latency timer holds replies
// `latencyMs`: its time, and the part of it the end spends listening for a repeated
// reply (from the last reply taken to the end of the operation). Behind the default
// 16 ms timer that part must stay small: at most a tenth.
bool ReportBehindAdapter(int latencyMs, bool hasTarget) {
  rfreg::testing::SimProcess sim(RFREG_SIM_PROGRAM, {"--latency", std::to_string(latencyMs)});
  rfreg::Document document;
  rfreg::QuietHost host;
  rfreg::Operations ops(document.panel(), host);
  ops.AutoScan({sim.Path()}, rfreg::OpenQtSerialLink);
  if (sim.Path().empty() || !ops.link().DeviceFound) {
    std::printf("Load All, %d ms adapter: no board\n", latencyMs);
    return false;
  }
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastReply;
  ops.protocol().SetTrace([&lastReply](rfreg::TraceDirection d, const rfreg::Bytes&) {
    if (d == rfreg::TraceDirection::Received) lastReply = Clock::now();
  });
  std::vector<double> totals, ends;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    ops.LoadAll();
    const auto end = Clock::now();
    totals.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    ends.push_back(std::chrono::duration<double, std::milli>(end - lastReply).count());
  }
  ops.protocol().SetTrace(nullptr);
  std::sort(totals.begin(), totals.end());
  std::sort(ends.begin(), ends.end());
  const double total = totals[totals.size() / 2], end = ends[ends.size() / 2];
  const double share = end / total;
  std::printf("Load All, %2d ms adapter  median %7.1f ms  end check %5.1f ms (%4.1f %%)", latencyMs,
              total, end, share * 100);
  if (!hasTarget) {
    std::printf("\n");
    return true;
  }
  std::printf("  target <= 10 %%  %s\n", share <= 0.10 ? "met" : "MISSED");
  return share <= 0.10;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  rfreg::testing::SimProcess sim(RFREG_SIM_PROGRAM, {"--baud", "57600"});
  if (sim.Path().empty()) {
    std::fprintf(stderr, "ops_bench: rfreg-sim did not start\n");
    return 2;
  }
  rfreg::Document document;
  ColumnHost host(document.panel());
  rfreg::Operations ops(document.panel(), host);
  host.ops = &ops;
  ops.AutoScan({sim.Path()}, rfreg::OpenQtSerialLink);
  if (!ops.link().DeviceFound) {
    std::fprintf(stderr, "ops_bench: no board on %s\n", sim.Path().c_str());
    return 2;
  }
  std::printf("ops_bench: start-up settings, rfreg-sim at 57600 baud, median of %d runs\n", kRuns);
  bool met = Report("Load All", Measure(ops, [&] { ops.LoadAll(); }), 0.0, 1.05);
#ifdef RFREG_BENCH_MONITOR
  rfreg::ui::LinkMonitorModel monitor;
  met &= Report("Load All, link monitor",
                Measure(
                    ops, [&] { ops.LoadAll(); }, &monitor),
                0.0, 1.05);
  monitor.Flush();
  std::printf("link monitor: %d exchanges listed\n", monitor.rowCount());
#endif
  // The chip holds the start-up image now: Verify reads it all back and compares.
  met &= Report("Verify", Measure(ops, [&] { ops.Verify(); }), 0.0, 1.20);
  // The window's chip column shown: worked out again after every step of Load All.
  host.refresh = true;
  met &= Report("Load All, chip column", Measure(ops, [&] { ops.LoadAll(); }), 0.0, 1.05);
  host.refresh = false;
  std::printf("chip column: %d refreshes in %d runs\n", host.refreshes, kRuns);
  std::vector<double> refresh;
  for (int i = 0; i < 201; ++i) {
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(ChipColumns(document.panel(), ops));
    refresh.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(refresh.begin(), refresh.end());
  // A step of Load All takes a few milliseconds on the wire; a refresh must be far less.
  const double median = refresh[refresh.size() / 2] * 1e6;
  std::printf("chip column refresh    median %7.1f us  target <= 500 us  %s\n", median,
              median <= 500 ? "met" : "MISSED");
  met &= median <= 500;
  // The RF frequency 433.2 lies outside the band: 10 + 10 + 100 ms of fixed delays.
  met &= Report("Init. RF", Measure(ops, [&] { ops.InitRF(); }), 0.120, 1.10);
  met &= ReportBehindAdapter(16, true);
  met &= ReportBehindAdapter(1, false);
  return met ? 0 : 1;
}
