// SPDX-License-Identifier: GPL-3.0-or-later
// The link monitor's words: each exchange on the wire (a frame and what came back)
// as command letters, the register it addresses, the value and what it means. It
// sits with the chip operations rather than in link/ because the words come from
// the register table and the strobe captions of the command table, above the link.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/protocol.h"

namespace rfreg {

enum class ReplyKind { Ack, Nak, Data, Timeout, Bad, Discarded };

struct Exchange {
  std::chrono::microseconds sentAt{};  // the frame's time; for discarded bytes, theirs
  std::optional<std::chrono::microseconds> replyAt;
  Bytes frame;          // empty for discarded bytes
  Bytes reply;          // the reply, or the discarded bytes
  std::string command;  // "WC"; empty for discarded bytes or a frame of no known form
  std::string reg;      // "05", "PA03", "PB09"; empty when the frame addresses none
  std::string value;    // "0x0024": the data written, or read back
  std::string action;   // "write [05] PLL V = 0x0024", "read [0E] Calibration"
  ReplyKind kind = ReplyKind::Timeout;
  size_t replyDigits = 0;  // hex digits of the reply the frame asks for; 0: an acknowledge
};

// "write [05] PLL V = 0x0024", "read [0E] Calibration → 0x0028", "late bytes discarded".
std::string ExchangeWords(const Exchange& e);
// "ack", "NAK", "data", "time-out", "bad reply"; empty for discarded bytes.
std::string_view ReplyWords(ReplyKind kind);
// The reply kind in files: "ack", "nak", "data", "timeout", "bad", "discarded".
std::string_view ReplyKey(ReplyKind kind);
// Milliseconds to a tenth: "12.3".
std::string TimeText(std::chrono::microseconds at);

// What one trace record did to the list of exchanges: exchange number `row` (from 0,
// in trace order) was added, or an earlier one got (more of) its reply.
struct ExchangeUpdate {
  uint64_t row;
  bool added;
  const Exchange& exchange;
};

// Turns trace records into exchanges, in order. A write to the page-select register
// moves the pages that the page windows address in the frames after it.
class ExchangeDecoder {
 public:
  ExchangeUpdate Add(std::chrono::microseconds at, TraceDirection direction, const Bytes& bytes);

 private:
  void DecodeFrame(Exchange& e);
  void DecodeRegister(Exchange& e, const ParsedFrame& f);
  void DecodeSelect(Exchange& e, int32_t value);

  Exchange open_;  // the last frame, which may get more reply bytes
  bool hasOpen_ = false;
  uint64_t openRow_ = 0;
  Exchange loose_;  // bytes that answered no frame
  uint64_t rows_ = 0;
  std::array<std::optional<int>, 3> page_{};  // by Group: the page last selected
  std::optional<int32_t> selectValue_;        // the last value written to the select register
};

}  // namespace rfreg
