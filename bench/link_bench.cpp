// SPDX-License-Identifier: GPL-3.0-or-later
// Board link figures, each printed with its target:
//   exchange round trip over a pty with rfreg-sim --no-pace (median),
//   CPU used while a command waits out a 1000 ms time-out,
//   CPU used by an idle program whose board has hung up,
//   Auto Scan with no board on any port.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "link/autoscan.h"
#include "link/protocol.h"
#include "link/qt_serial_link.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace rfreg;

// A pty with nobody answering on the other side.
struct DeadPty {
  // Opens a pseudo-terminal master and unlocks it so that its slave side can be opened by path; if
  // any step fails, path stays empty.
  DeadPty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) path = ::ptsname(master);
  }
  // Closing the master is what the slave side sees as a hang-up, which IdleAfterHangUp relies on.
  ~DeadPty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string path;
};

// Adds user and system time. The microsecond fields are summed before dividing, so 0.6 s and 0.7 s
// of microseconds give 1.3 s.
double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times 1000 ReadCtrlReg exchanges against rfreg-sim started with --no-pace. The median then
// reflects protocol and pty overhead rather than the wire time at a baud rate.
int RoundTrip() {
  testing::SimProcess sim(RFREG_SIM_PROGRAM, {"--no-pace"});
  QtSerialLink link;
  if (sim.Path().empty() || !link.Open(sim.Path())) {
    std::puts("round trip: rfreg-sim did not start");
    return 1;
  }
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  proto.SetLink(&link);
  std::vector<double> us;
  for (int i = 0; i < 1000; ++i) {
    const auto start = Clock::now();
    if (!proto.ReadCtrlReg(0x01)) {
      std::puts("round trip: ReadCtrlReg failed");
      return 1;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // nth_element places the middle value without a full sort. With 1000 samples the index is 500,
  // the upper of the two middle values.
  std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
  std::printf(
      "exchange round trip over a pty (ReadCtrlReg, --no-pace): median %.0f us"
      " (target: well below the 50 ms time-out)\n",
      us[us.size() / 2]);
  return 0;
}

// Nobody answers on the pty, so WriteTxFifo runs to its time-out. The share is CPU time over wall
// time: 1 ms of CPU over 1000 ms gives 0.1%.
int WaitCpu() {
  DeadPty pty;
  QtSerialLink link;
  if (!link.Open(pty.path)) {
    std::puts("wait CPU: no pty");
    return 1;
  }
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  proto.SetLink(&link);
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  const bool ok = proto.WriteTxFifo();  // 1000 ms time-out, no reply
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu0;
  const double share = 100.0 * cpu / wall;
  std::printf(
      "CPU while waiting out a 1000 ms time-out: %.3f%% of one core over %.0f ms%s"
      " (target: below 0.2%%: woken only by bytes, the deadline or the window)\n",
      share, wall * 1000, ok ? " (unexpected reply)" : "");
  // A nonzero code marks a missed target; main ORs the codes of all four figures.
  return share < 0.2 ? 0 : 1;
}

int IdleAfterHangUp() {
  auto pty = std::make_unique<DeadPty>();
  QtSerialLink link;
  if (!link.Open(pty->path)) {
    std::puts("idle after hang-up: no pty");
    return 1;
  }
  // The master closes while the link is open, and the event loop then runs for a second with no
  // command pending. A link that kept waking on the hang-up would show up as CPU here.
  pty.reset();  // the board goes away while nothing waits
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  QTimer::singleShot(1000, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double share = 100.0 * (CpuSeconds() - cpu0) / wall;
  std::printf(
      "CPU of an idle program for a second after its board hung up: %.3f%%%s"
      " (target: below 0.2%%)\n",
      share, link.HungUp() ? "" : " (hang-up not seen)");
  // The figure passes only if the CPU share is low and the link has noticed the hang-up.
  return share < 0.2 && link.HungUp() ? 0 : 1;
}

// Eight ptys are opened, and none of them answers. Meeting the 60 ms target, against 8 × 50 = 400
// ms one port at a time, needs the ports probed side by side.
int ScanWithoutBoard() {
  constexpr int kPorts = 8;
  std::vector<std::unique_ptr<DeadPty>> ptys;
  std::vector<std::string> ports;
  for (int i = 0; i < kPorts; ++i) {
    ptys.push_back(std::make_unique<DeadPty>());
    ports.push_back(ptys.back()->path);
  }
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  LinkState state;
  const auto start = Clock::now();
  const ScanOutcome outcome = AutoScan(state, ports, OpenQtSerialLink, proto);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf(
      "Auto Scan, no board on %d open ports: %.1f ms in all%s"
      " (target: no more than 60 ms; one port at a time would take %d ms)\n",
      kPorts, ms, outcome == ScanOutcome::NoDevice ? "" : " (a board answered?)", kPorts * 50);
  return 0;
}

}  // namespace

// The QCoreApplication must exist before IdleAfterHangUp runs its event loop. The four figures run
// in order, and any nonzero code survives the OR.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int rc = RoundTrip();
  rc |= WaitCpu();
  rc |= IdleAfterHangUp();
  rc |= ScanWithoutBoard();
  return rc;
}
