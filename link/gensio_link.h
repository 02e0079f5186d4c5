// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink on libgensio: a serial port served over the network by ser2net,
// named tcp://HOST:PORT (raw TCP; the line settings are ser2net's) or
// rfc2217://HOST:PORT (telnet with RFC 2217, which sets 57600 8N1 and no flow
// control on the remote port, as a local port is set).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "link/serial_link.h"

namespace rfreg {

// Receives why a port could not be opened or why its connection ended, one
// sentence that begins with the port's name.
using LinkErrorSink = std::function<void(const std::string&)>;

// Sleeps in the application's event loop, serving the window, until descriptor `fd`
// is readable or `deadline` has passed.
using EventLoopWait = std::function<void(int fd, SteadyTime deadline)>;

class GensioLink : public SerialLink {
 public:
  explicit GensioLink(LinkErrorSink onError = {});
  ~GensioLink() override;
  GensioLink(const GensioLink&) = delete;
  GensioLink& operator=(const GensioLink&) = delete;

  // Looks the host up, connects and, for rfc2217://, sets the remote line, all
  // within kConnectTimeout. False, with Error() and the sink told, on failure.
  // Opened for a scan on a thread of its own (an OpenScope there), it gives up at
  // once, telling nothing, when the scan is stopped, and leaves what it tells to
  // the scope.
  [[nodiscard]] bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  std::string Name() const override;
  void FlushInput() override;
  [[nodiscard]] bool Write(const Bytes& bytes) override;
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override;
  Bytes ReadAll() override;
  // The connection was closed or failed. Sticky until Close.
  bool HungUp() const override;

  // Why the last Open failed or the connection ended; "" when neither happened.
  std::string Error() const;

  // Waits for bytes in the application's event loop (which serves the window, so
  // `pump` is not called) instead of blocking on the connection.
  void SetEventLoopWait(EventLoopWait wait);

  // A ser2net on the lab network answers within milliseconds; 3 s leaves room
  // for one lost connection request (TCP sends it again after 1 s) while an
  // unreachable host holds Auto Scan no longer than that.
  static constexpr std::chrono::seconds kConnectTimeout{3};

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rfreg
