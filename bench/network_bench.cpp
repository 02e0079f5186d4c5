// SPDX-License-Identifier: GPL-3.0-or-later
// Boards behind ser2net: Load All over the raw TCP port and over the RFC 2217
// port (ser2net as installed, and with its chardelay off), as a ratio to the time
// its bytes need on the wire at 57600 baud, next to the same run over the
// simulator's pty; the CPU a network link spends while a command waits out its
// time-out; and Auto Scan over servers that take the connection and never answer,
// to its end and to a stop request. Prints the figures with their targets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "link/autoscan.h"
#include "link/open_link.h"
#include "ops/operations.h"
#include "tests/support/ser2net_process.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBaud = 57600;
constexpr int kRuns = 5;

struct Board {
  rfreg::Document document;
  rfreg::QuietHost host;
  rfreg::Operations ops{document.panel(), host};
};

// Median of kRuns Load All runs as a ratio to the wire time of their bytes (10 bits
// a byte, both directions); the wire time in ms through `boundMs`.
double LoadAllRatio(rfreg::Operations& ops, double* boundMs) {
  size_t bytes = 0;
  ops.protocol().SetTrace(
      [&bytes](rfreg::TraceDirection, const rfreg::Bytes& b) { bytes += b.size(); });
  std::vector<double> ratios;
  for (int i = 0; i < kRuns; ++i) {
    bytes = 0;
    const auto start = Clock::now();
    ops.LoadAll();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double bound = static_cast<double>(bytes) * 10 / kBaud;
    *boundMs = bound * 1000;
    ratios.push_back(ops.LastResult() == rfreg::OpResult::Ok ? seconds / bound : 99.0);
  }
  ops.protocol().SetTrace(nullptr);
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

std::unique_ptr<rfreg::SerialLink> Open(const std::string& name) {
  return rfreg::OpenLink(name, [](const std::string& why) {
    std::fprintf(stderr, "network_bench: %s\n", why.c_str());
  });
}

// A listening socket on 127.0.0.1 that never accepts: the kernel completes each
// connection into the backlog, and nothing is ever said, as from an RFC 2217
// server whose telnet side hangs.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 64) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      name_ = "rfc2217://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
  }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  const std::string& Name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median of kRuns Auto Scans over `ports`, in seconds. With `stopAfter`, a stop
// request comes that long into each scan, and the figure is the time from it to
// the scan's end.
double ScanSeconds(const std::vector<std::string>& ports,
                   std::optional<std::chrono::milliseconds> stopAfter) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    std::array<uint8_t, rfreg::BoardProtocol::kByteRegsSize> byteRegs{};
    rfreg::BoardProtocol protocol(byteRegs);
    std::atomic<bool> stop{false};
    protocol.SetStopRequest([&stop] { return stop.load(); });
    rfreg::LinkState state;
    Clock::time_point from = Clock::now();
    std::thread user;
    if (stopAfter) {
      user = std::thread([&] {
        std::this_thread::sleep_for(*stopAfter);
        from = Clock::now();
        stop = true;
        rfreg::WakeWaitingScans();
      });
    }
    rfreg::AutoScan(
        state, ports, [](const std::string& name) { return rfreg::OpenLink(name); }, protocol);
    const auto end = Clock::now();
    if (user.joinable()) user.join();
    runs.push_back(std::chrono::duration<double>(end - from).count());
  }
  return Median(runs);
}

double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string pattern = std::filesystem::temp_directory_path().string() + "/rfreg-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  const std::string dir = pattern;
  // The board stays silent on $WF, so that WriteTxFifo waits out its 1000 ms.
  rfreg::testing::SimProcess sim(RFREG_SIM_PROGRAM, {"--baud", "57600", "--fault", "silent:WF"});
  std::filesystem::create_directory(dir + "/at-once");
  rfreg::testing::Ser2NetProcess ser2net(RFREG_SER2NET_PROGRAM, sim.Path(), dir);
  rfreg::testing::Ser2NetProcess atOnce(RFREG_SER2NET_PROGRAM, sim.Path(), dir + "/at-once", false);
  if (sim.Path().empty() || !ser2net.Ready() || !atOnce.Ready()) {
    std::fprintf(stderr, "network_bench: rfreg-sim or ser2net did not start\n%s%s",
                 ser2net.Output().c_str(), atOnce.Output().c_str());
    return 2;
  }

  struct Way {
    const char* what;
    std::string port;
    double target;
  };
  // Direct: as ops_bench. By default ser2net gathers what the board sends for a
  // few character times (its chardelay, at least 1 ms) before it passes it on:
  // about 3 ms a reply on a pty, more than the wire time of an exchange of Load
  // All (13 bytes, 2.3 ms), hence 3.0. Without it the network costs little more
  // than the pty.
  const std::vector<Way> ways = {
      {"pty (direct)", sim.Path(), 1.05},
      {"tcp://", ser2net.RawName(), 3.0},
      {"rfc2217://", ser2net.Rfc2217Name(), 3.0},
      {"tcp://, no chardelay", atOnce.RawName(), 1.10},
      {"rfc2217://, no chardelay", atOnce.Rfc2217Name(), 1.10},
  };
  std::printf(
      "network_bench: Load All with the start-up settings, rfreg-sim at 57600 baud, "
      "median of %d runs\n",
      kRuns);
  bool met = true;
  for (const Way& way : ways) {
    Board board;
    board.ops.AutoScan({way.port}, Open);
    if (!board.ops.link().DeviceFound) {
      std::printf("%-26s no board found on %s\n", way.what, way.port.c_str());
      met = false;
      continue;
    }
    double boundMs = 0;
    const double ratio = LoadAllRatio(board.ops, &boundMs);
    std::printf("%-26s bound %6.1f ms  median %6.1f ms  ratio %.3f  target <= %.2f  %s\n", way.what,
                boundMs, ratio * boundMs, ratio, way.target,
                ratio <= way.target ? "met" : "MISSED");
    met &= ratio <= way.target;
  }

  for (const bool withPump : {false, true}) {
    Board board;
    board.ops.AutoScan({ser2net.RawName()}, Open);
    int pumped = 0;
    if (withPump) board.ops.protocol().SetPump([&pumped] { ++pumped; });
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    const bool answered = board.ops.protocol().WriteTxFifo();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = 100.0 * (CpuSeconds() - cpu0) / wall;
    // The link waits in the application's event loop, which serves the window
    // itself: the pump is never needed, and nothing wakes on a timer meanwhile.
    std::printf(
        "CPU while waiting out a 1000 ms time-out over tcp://, %s: %.2f%% of one core "
        "over %.0f ms, %d pump calls%s (target: below 0.2%%)\n",
        withPump ? "with a pump" : "no pump", cpu, wall * 1000, pumped,
        answered ? " (unexpected reply)" : "");
    met &= cpu < 0.2;
  }

  // Each server holds its connect for the whole time-out: connected one after another
  // they took 9.08 s.
  const std::vector<SilentServer> silent(3);
  std::vector<std::string> names;
  for (const SilentServer& server : silent) names.push_back(server.Name());
  const double timeOut = std::chrono::duration<double>(rfreg::GensioLink::kConnectTimeout).count();
  const double scan = ScanSeconds(names, std::nullopt);
  std::printf(
      "Auto Scan of 3 silent RFC 2217 servers: median %.2f s (target <= %.1f s: one connect "
      "time-out, not three)  %s\n",
      scan, timeOut + 0.5, scan <= timeOut + 0.5 ? "met" : "MISSED");
  met &= scan <= timeOut + 0.5;
  const double stopped = ScanSeconds(names, std::chrono::milliseconds(1000));
  std::printf("  stopped 1 s into the scan: ends %.3f s after the stop (target <= 0.5 s)  %s\n",
              stopped, stopped <= 0.5 ? "met" : "MISSED");
  met &= stopped <= 0.5;
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
