// SPDX-License-Identifier: GPL-3.0-or-later
// Runs ser2net in front of a serial device (rfreg-sim's pty) for end-to-end tests
// and benchmarks: a raw TCP port and a telnet RFC 2217 port on 127.0.0.1, each
// on a port of its own. Stopped (SIGTERM) by Stop() or when the object goes.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program.h"

namespace rfreg::testing {

// A TCP port on 127.0.0.1 that was free a moment ago.
inline int FreeLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

class Ser2NetProcess {
 public:
  // `dir` receives the configuration, the pid file and ser2net's output. Without
  // `charDelay`, ser2net passes what the device sends on at once instead of
  // gathering it for a few character times first.
  Ser2NetProcess(const std::string& program, const std::string& device, const std::string& dir,
                 bool charDelay = true)
      : dir_(dir), charDelay_(charDelay) {
    // A port picked free may be taken before ser2net binds it; then try new ones.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
      rawPort_ = FreeLocalPort();
      rfc2217Port_ = FreeLocalPort();
      if (rawPort_ == 0 || rfc2217Port_ == 0 || !WriteConfig(device)) return;
      Start(program);
      ready_ = process_->Started() && AwaitListening();
      if (!ready_) Stop();
    }
  }
  ~Ser2NetProcess() { Stop(); }
  Ser2NetProcess(const Ser2NetProcess&) = delete;
  Ser2NetProcess& operator=(const Ser2NetProcess&) = delete;

  bool Ready() const { return ready_; }
  std::string RawName() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }
  std::string Rfc2217Name() const { return "rfc2217://127.0.0.1:" + std::to_string(rfc2217Port_); }
  // ser2net's own output, for a failure message.
  std::string Output() const {
    std::ifstream in(dir_ + "/ser2net.out");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Ends ser2net and waits for it, which closes every connection it served.
  void Stop() { process_.reset(); }

 private:
  // The raw port keeps the device's 57600 8N1; the RFC 2217 port starts at 9600,
  // so that only a client that sets the line itself gets 57600.
  bool WriteConfig(const std::string& device) {
    const std::string options = charDelay_ ? "" : "  options:\n    chardelay: false\n";
    std::ofstream config(dir_ + "/ser2net.yaml", std::ios::trunc);
    config << "connection: &raw\n"
           << "  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
           << "  connector: serialdev," << device << ",57600n81,local\n"
           << options << "connection: &rfc2217\n"
           << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217Port_ << "\n"
           << "  connector: serialdev," << device << ",9600n81,local\n"
           << options;
    return static_cast<bool>(config);
  }

  void Start(const std::string& program) {
    ProgramStart start;
    // -n: stay in the foreground; -u: no UUCP lock files, which need /var/lock.
    start.command = {
        program, "-n", "-u", "-c", dir_ + "/ser2net.yaml", "-P", dir_ + "/ser2net.pid"};
    start.outputFile = dir_ + "/ser2net.out";
    // It relays the board's replies, so it keeps the board's pace.
    start.realTime = true;
    process_ = std::make_unique<Program>(std::move(start));
  }

  // True once both ports listen (as the kernel's table says, so that no test
  // connection is spent on asking); false when ser2net ended first. ser2net says
  // nothing when it listens, so its table is looked at every 10 ms; the bound is
  // only a hang guard.
  bool AwaitListening() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (Listening(rawPort_) && Listening(rfc2217Port_)) return true;
      if (process_->Ended()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static bool Listening(int port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // header
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, address, remote, state;
      fields >> slot >> address >> remote >> state;
      if (address == local && state == "0A") return true;  // 0A: LISTEN
    }
    return false;
  }

  std::string dir_;
  bool charDelay_;
  int rawPort_ = 0;
  int rfc2217Port_ = 0;
  std::unique_ptr<Program> process_;
  bool ready_ = false;
};

}  // namespace rfreg::testing
