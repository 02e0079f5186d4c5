// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted SerialLink: each write takes the next scripted reply. Time is
// simulated: a reply whose delay (counted from the moment the frame has left the
// wire) fits the wait's deadline arrives within the wait, a later one only after
// the command has read (so it lies in wait for the next command's flush). An early
// reply arrives in the first wait, before the frame could have been answered.
// Nothing sleeps: the link's clock stands still but for the waits, which take it to
// the time a reply's first byte comes off a 57600 baud line (an early reply: the
// time of its write), or to their deadline.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/serial_link.h"

namespace rfreg::testing {

inline Bytes B(std::string_view text) {
  return Bytes(text.begin(), text.end());
}
inline std::string S(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

struct Scripted {
  Bytes bytes;
  std::chrono::milliseconds delay{0};
  bool hangUp = false;  // the port hangs up right after this reply
  bool early = false;   // comes before the frame has left the wire
};

inline Scripted Reply(std::string_view text, int delayMs = 0) {
  return {B(text), std::chrono::milliseconds(delayMs)};
}
inline Scripted Silence() {
  return {};
}

class FakeLink : public SerialLink {
 public:
  struct Wait {
    size_t n;
    SteadyTime deadline;
    bool ranToDeadline;  // the wait ended because the deadline passed
  };

  std::deque<Scripted> script;
  std::vector<Bytes> written;
  std::vector<Wait> waits;
  Bytes input;
  bool openOk = true;
  bool writeOk = true;
  int closes = 0;
  int pumps = 0;

  bool Open(const std::string& name) override {
    name_ = name;
    open_ = openOk;
    return open_;
  }
  void Close() override {
    open_ = false;
    ++closes;
  }
  bool IsOpen() const override { return open_; }
  std::string Name() const override { return name_; }
  void FlushInput() override { input.clear(); }
  bool Write(const Bytes& bytes) override {
    if (!open_ || hungUp_ || !writeOk) return false;
    written.push_back(bytes);
    writeTime_ = Now() + std::chrono::duration_cast<SteadyTime::duration>(kByteTime * bytes.size());
    if (!script.empty()) {
      current_ = std::move(script.front());
      script.pop_front();
    } else {
      current_.reset();
    }
    return true;
  }
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override {
    if (pump) {
      pump();
      ++pumps;
    }
    if (current_ && (current_->early || current_->delay <= deadline - writeTime_)) {
      if (!current_->early) {
        now_ = std::max(now_, writeTime_ + current_->delay +
                                  std::chrono::duration_cast<SteadyTime::duration>(kByteTime));
      }
      Arrive();
    }
    const bool ranToDeadline = input.size() < n && !hungUp_;
    if (ranToDeadline) now_ = std::max(now_, deadline + std::chrono::nanoseconds(1));
    waits.push_back({n, deadline, ranToDeadline});
    return input.size();
  }
  Bytes ReadAll() override {
    Bytes out;
    out.swap(input);
    // A reply later than the wait comes in after the read.
    if (current_) Arrive();
    return out;
  }
  bool HungUp() const override { return hungUp_; }
  SteadyTime Now() const override { return now_; }

 private:
  void Arrive() {
    input.insert(input.end(), current_->bytes.begin(), current_->bytes.end());
    if (current_->hangUp) hungUp_ = true;
    current_.reset();
  }

  std::string name_;
  bool open_ = false;
  bool hungUp_ = false;
  SteadyTime writeTime_{};
  SteadyTime now_ = std::chrono::steady_clock::now();
  std::optional<Scripted> current_;
};

}  // namespace rfreg::testing
