// SPDX-License-Identifier: GPL-3.0-or-later
// The busy gate: while a board operation runs, its nested event loop serves the
// window, and every entry point that could start another exchange, replace the
// settings, end the program or edit a field must wait. This one object answers, for
// the window, the command line and the core alike, what may run now.
#pragma once

#include <array>
#include <deque>
#include <functional>

#include "model/host.h"
#include "ops/command_table.h"

namespace rfreg {

enum class Request {
  Open,       // File > Open
  Save,       // File > Save as
  Exit,       // File > Exit, or closing the window (deferred until the operation ends)
  FieldEdit,  // a user's edit of a register field, byte box, ID box or calculator box
  ListClick,  // a click in the Load or Read list
};

// How an operation holds the gate. A poll is one short reading of a watch that
// repeats: the window stays usable while it runs, and what the user asks for
// meanwhile waits for the poll's end instead of being refused.
enum class HoldKind { Operation, Poll };

class BusyGate {
 public:
  explicit BusyGate(Host& host) : host_(host) {}
  BusyGate(const BusyGate&) = delete;
  BusyGate& operator=(const BusyGate&) = delete;

  bool Busy() const { return busy_; }
  // A poll holds the gate.
  bool Polling() const { return busy_ && polling_; }
  // Requests refused because an operation was running.
  int Refusals() const { return refusals_; }

  // Whether the request may be made now: refused while an operation runs, offered
  // while a poll runs (it then waits, see Defer).
  bool Allows(Request request) const;
  bool Allows(const Command& command) const;
  // The same answers, counting a refusal.
  [[nodiscard]] bool Admit(Request request);
  [[nodiscard]] bool Admit(const Command& command);

  // While a poll runs: `work` waits for the poll's end and then runs, in the order
  // asked (true). Otherwise false: nothing is kept and the caller goes on at once.
  [[nodiscard]] bool Defer(std::function<void()> work);
  // Requests waiting for the running poll.
  size_t Waiting() const { return deferred_.size(); }

  // The FIFO transfer buttons: off while their own transfer runs.
  void SetFifoEnabled(FifoSide side, bool enabled);

  // One board operation: the core is busy while it lives, or it was refused because
  // the core already was.
  class Hold {
   public:
    explicit Hold(BusyGate& gate, HoldKind kind = HoldKind::Operation);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    BusyGate& gate_;
    bool entered_;
    HoldKind kind_;
  };

 private:
  Host& host_;
  bool busy_ = false;
  bool polling_ = false;
  int refusals_ = 0;
  std::deque<std::function<void()>> deferred_;
  std::array<bool, 2> fifoEnabled_{true, true};  // [0] TX, [1] RX
};

}  // namespace rfreg
