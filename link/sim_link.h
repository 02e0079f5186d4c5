// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink straight into the simulated board, in-process: the protocol and the
// chip operations run against the simulator without a pty or real time on the wire.
#pragma once

#include <deque>
#include <string>

#include "link/serial_link.h"

namespace sim {
class Board;
}

namespace rfreg {

class SimLink : public SerialLink {
 public:
  // `board` is not owned and must outlive the link.
  explicit SimLink(sim::Board& board) : board_(board) {}

  // Any name opens; a disconnected board refuses.
  [[nodiscard]] bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::string Name() const override { return name_; }
  void FlushInput() override;
  [[nodiscard]] bool Write(const Bytes& bytes) override;
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override;
  Bytes ReadAll() override;
  // The board's last replies still come in before the hang-up shows.
  bool HungUp() const override { return hungUp_ && pending_.empty(); }

  // What the link keeps while nobody reads, as a driver's buffer would; the rest of
  // a flood is lost.
  static constexpr size_t kInputLimit = 4096;

 private:
  struct Pending {
    SteadyTime readyAt;
    Bytes bytes;
  };
  // Moves replies whose delay has passed into the input.
  void Deliver();

  sim::Board& board_;
  std::string name_;
  bool open_ = false;
  bool hungUp_ = false;
  std::deque<Pending> pending_;
  Bytes input_;
};

}  // namespace rfreg
