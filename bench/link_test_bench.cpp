// SPDX-License-Identifier: GPL-3.0-or-later
// The link test between two rfreg-sim boards at 57600 baud on one simulated air: the
// time of a packet against its bound, the time its frames and replies need on the two
// lines (10 bits a byte) plus the packet's air time. Prints the figures with the target.
// With the window built, the same test runs again from Tools > Link test (offscreen),
// whose live plot must not hold the boards up.

#include <unistd.h>

#ifdef RFREG_BENCH_WINDOW
#include <QApplication>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>

#include "ui/link_test_dialog.h"
#include "ui/main_window.h"
#else
#include <QCoreApplication>
#endif
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/settings_edit.h"
#include "link/qt_serial_link.h"
#include "ops/operations.h"
#include "tests/support/sim_process.h"

namespace {

constexpr double kBaud = 57600;
constexpr int kPackets = 200;
constexpr double kTarget = 1.2;

struct Station {
  rfreg::Document document;
  rfreg::QuietHost host;
  rfreg::Operations ops{document.panel(), host};
};

// Bytes on both lines since the first TX FIFO packet, and each packet's share of them.
class Counter : public rfreg::LinkTestProgress {
 public:
  size_t bytes = 0;
  bool counting = false;
  std::vector<double> ratios;
  double airSeconds = 0;

  void Packet(const rfreg::PacketRow& row, const rfreg::LinkTestResult&, int) override {
    const double bound = static_cast<double>(bytes - last_) * 10 / kBaud + airSeconds;
    ratios.push_back(row.ms / 1000 / bound);
    bounds_.push_back(bound);
    last_ = bytes;
  }
  bool Cancelled() override { return false; }
  double MedianBound() {
    std::sort(bounds_.begin(), bounds_.end());
    return bounds_[bounds_.size() / 2];
  }

 private:
  size_t last_ = 0;
  std::vector<double> bounds_;
};

#ifdef RFREG_BENCH_WINDOW
// The same test from the window's dialog, shown: the median time of a packet, in
// seconds. Nothing when it did not run to its end.
std::optional<double> WindowPacketSeconds(const std::string& txPath, const std::string& rxPath) {
  rfreg::Document document;
  std::string error;
  for (const char* edit : {"0F.FMS=1", "PA0E.CRCS=1"}) {
    if (!rfreg::ApplyEdit(document.panel(), edit, &error)) return std::nullopt;
  }
  rfreg::ui::MainWindow window(
      document, {{{txPath, "transmitter"}, {rxPath, "receiver"}}, rfreg::OpenQtSerialLink});
  window.show();
  // Auto Scan tells its outcome in a box; nobody is there to press OK.
  QTimer closeBoxes;
  QObject::connect(&closeBoxes, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  closeBoxes.start(20);
  window.operations().AutoScan({txPath}, rfreg::OpenQtSerialLink);
  closeBoxes.stop();
  if (!window.operations().link().DeviceFound) return std::nullopt;
  auto* dialog = window.findChild<rfreg::ui::LinkTestDialog*>("Form_LinkTest");
  dialog->FillPorts();
  dialog->show();
  dialog->findChild<QSpinBox*>("Text_LinkPackets")->setValue(kPackets);
  dialog->Start();
  if (!dialog->Result() || !dialog->Result()->Complete()) return std::nullopt;
  std::vector<double> seconds;
  for (const rfreg::PacketRow& row : dialog->Result()->packets) seconds.push_back(row.ms / 1000);
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef RFREG_BENCH_WINDOW
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  const std::string air = "bench-" + std::to_string(::getpid());
  rfreg::testing::SimProcess txSim(RFREG_SIM_PROGRAM, {"--baud", "57600", "--air", air});
  rfreg::testing::SimProcess rxSim(RFREG_SIM_PROGRAM, {"--baud", "57600", "--air", air});
  if (txSim.Path().empty() || rxSim.Path().empty()) {
    std::fprintf(stderr, "link_test_bench: rfreg-sim did not start\n");
    return 2;
  }
  Station tx, rx;
  Counter counter;
  for (auto [s, path] : {std::pair{&tx, txSim.Path()}, std::pair{&rx, rxSim.Path()}}) {
    s->ops.AutoScan({path}, rfreg::OpenQtSerialLink);
    if (!s->ops.link().DeviceFound) {
      std::fprintf(stderr, "link_test_bench: no board on %s\n", path.c_str());
      return 2;
    }
    std::string error;
    for (const char* edit : {"0F.FMS=1", "PA0E.CRCS=1"}) {
      if (!rfreg::ApplyEdit(s->document.panel(), edit, &error)) {
        std::fprintf(stderr, "link_test_bench: %s\n", error.c_str());
        return 2;
      }
    }
    s->ops.protocol().SetTrace([&counter](rfreg::TraceDirection d, const rfreg::Bytes& b) {
      if (d == rfreg::TraceDirection::Sent && b.size() > 2 && b[1] == 'F' && b[2] == '1') {
        counter.counting = true;
      }
      if (counter.counting) counter.bytes += b.size();
    });
  }
  const rfreg::LinkSettings settings = rfreg::LinkSettingsOf(tx.document.panel());
  counter.airSeconds = static_cast<double>(settings.airTime.count()) / 1e6;
  rfreg::LinkTestOptions options;
  options.packets = kPackets;
  const rfreg::LinkTestResult result = tx.ops.LinkTest(rx.ops, options, counter);
  if (!result.Complete()) {
    std::fprintf(stderr, "link_test_bench: %s%s\n", result.refusal.c_str(), result.failure.c_str());
    return 2;
  }
  std::vector<double> ratios = counter.ratios;
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  const double bound = counter.MedianBound();
  // The ports are free for the window's run.
  tx.ops.link().port.reset();
  rx.ops.link().port.reset();
  std::printf(
      "link_test_bench: %d packets of %d bytes, FIFO mode, CRC on, rfreg-sim at 57600 baud\n"
      "%-22s bound %6.2f ms (air %.2f ms)  median %6.2f ms  ratio %.3f (best %.3f, worst "
      "%.3f)  target <= %.2f  %s\n",
      kPackets, settings.length, "Link test packet", bound * 1000, counter.airSeconds * 1000,
      median * bound * 1000, median, ratios.front(), ratios.back(), kTarget,
      median <= kTarget ? "met" : "MISSED");
  bool met = median <= kTarget;
#ifdef RFREG_BENCH_WINDOW
  const std::optional<double> window = WindowPacketSeconds(txSim.Path(), rxSim.Path());
  if (!window) {
    std::fprintf(stderr, "link_test_bench: the window's link test did not run to its end\n");
    return 2;
  }
  const double windowRatio = *window / bound;
  std::printf("%-22s bound %6.2f ms  median %6.2f ms  ratio %.3f  target <= %.2f  %s\n",
              "Tools > Link test", bound * 1000, *window * 1000, windowRatio, kTarget,
              windowRatio <= kTarget ? "met" : "MISSED");
  met = met && windowRatio <= kTarget;
#endif
  return met ? 0 : 1;
}
