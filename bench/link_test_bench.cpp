// SPDX-License-Identifier: GPL-3.0-or-later
// The link test between two rfreg-sim boards at 57600 baud on one simulated air: the
// time of a packet against its bound, the time its frames and replies need on the two
// lines (10 bits a byte) plus the packet's air time. Prints the figures with the target.

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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
  std::printf(
      "link_test_bench: %d packets of %d bytes, FIFO mode, CRC on, rfreg-sim at 57600 baud\n"
      "%-22s bound %6.2f ms (air %.2f ms)  median %6.2f ms  ratio %.3f (best %.3f, worst "
      "%.3f)  target <= %.2f  %s\n",
      kPackets, settings.length, "Link test packet", bound * 1000, counter.airSeconds * 1000,
      median * bound * 1000, median, ratios.front(), ratios.back(), kTarget,
      median <= kTarget ? "met" : "MISSED");
  return median <= kTarget ? 0 : 1;
}
