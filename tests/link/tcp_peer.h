// SPDX-License-Identifier: GPL-3.0-or-later
// The other end of a network port, played by a test: a listening socket on
// 127.0.0.1 (ser2net's raw port without ser2net, or a server that never answers).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace rfreg::testing {

// A listening socket on 127.0.0.1 with a port of its own. The kernel completes
// a connection into the backlog by itself, so the link connects without the
// test accepting first.
class Peer {
 public:
  explicit Peer(int backlog = 4) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Peer() {
    Hang();
    for (int fd : extra_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int Port() const { return port_; }
  // A connection came and waits in the backlog (or was taken and dropped there):
  // the kernel completed it, whether or not anyone accepts it.
  bool Connected() const { return AwaitConnection(0); }
  // Sleeps until a connection came or `ms` passed (a hang guard).
  bool AwaitConnection(int ms = 5000) const {
    pollfd fd{listener_, POLLIN, 0};
    return ::poll(&fd, 1, ms) == 1;
  }
  std::string Name(const std::string& scheme = "tcp") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }

  // Takes the link's connection from the backlog.
  bool Accept() {
    pollfd fd{listener_, POLLIN, 0};
    if (::poll(&fd, 1, 5000) != 1) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // What the link sent, once `n` bytes are there (or five seconds passed).
  std::string Receive(size_t n) {
    std::string out;
    char buf[256];
    while (out.size() < n) {
      pollfd fd{connection_, POLLIN, 0};
      if (::poll(&fd, 1, 5000) != 1) break;
      const ssize_t got = ::recv(connection_, buf, sizeof buf, 0);
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }
  // Ends the connection as a stopped ser2net does.
  void Hang() {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }
  // Fills the backlog with a connection of our own, so that further connection
  // requests go unanswered, as with a host that is switched off.
  void FillBacklog() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    extra_.push_back(fd);
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::vector<int> extra_;
};

// A port number on 127.0.0.1 that nothing listens on.
inline int ClosedPort() {
  Peer peer;
  return peer.Port();
}

}  // namespace rfreg::testing
