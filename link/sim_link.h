// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink straight into the simulated board, in-process: the protocol and the
// chip operations run against the simulator without a pty or real time on the wire.
#pragma once

#include <string>

#include "link/serial_link.h"
#include "sim/line.h"

namespace sim {
class Board;
}

namespace rfreg {

// What SimLink tells the time by and sleeps on while it waits for a reply.
class SimClock {
 public:
  virtual ~SimClock() = default;
  virtual SteadyTime Now() const = 0;
  // Returns once Now() has reached `at`.
  virtual void SleepUntil(SteadyTime at) = 0;
};

// The steady clock and real sleeps: the simulated board answers in real time.
SimClock& SteadySimClock();

class SimLink : public SerialLink {
 public:
  // The link's line unless told otherwise: frames come in a byte time a byte, and a
  // reply reaches the host whole once its frame is in (and its delay has passed).
  static sim::LineOptions DefaultLine() { return {.pacing = sim::Pacing::UartWholeReplies}; }

  // `board` and `clock` are not owned and must outlive the link. `line` is the board's
  // personality on the line: how it paces, and an adapter that holds its replies.
  explicit SimLink(sim::Board& board, SimClock& clock = SteadySimClock(),
                   sim::LineOptions line = DefaultLine())
      : board_(board), clock_(clock), lineOptions_(line), line_(line, clock.Now()) {}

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
  bool HungUp() const override { return hungUp_ && line_.Empty(); }
  SteadyTime Now() const override { return clock_.Now(); }

  // What the link keeps while nobody reads, as a driver's buffer would; the rest of
  // a flood is lost.
  static constexpr size_t kInputLimit = 4096;

 private:
  // Moves the reply bytes that have reached the host into the input.
  void Deliver();

  sim::Board& board_;
  SimClock& clock_;
  sim::LineOptions lineOptions_;
  std::string name_;
  bool open_ = false;
  bool hungUp_ = false;
  sim::Line line_;  // the replies on their way
  Bytes input_;
};

}  // namespace rfreg
