// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated chip sent, from the board's records: the words of its well-formed
// replies to reads of one register. Whatever rfreg reports as read must be one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/fields.h"
#include "sim/board.h"

namespace rfreg::campaign {

inline std::string Hex2(int v) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// The words the chip sent for reads of `r` in records `from` on: reads of its address,
// or of its page window while the chip had its page selected. `select` is the chip's
// page select before record `from`; page selects the board acknowledged move it. A
// reply sent in pieces (a split) counts whole, a repeated one once.
inline std::vector<int32_t> WordsSentFor(const sim::Board& board, const RegisterDesc& r,
                                         size_t from, int32_t select) {
  constexpr int kPageSelect = 0x07;
  const int address = r.group == Group::Main ? r.number : PageWindowOf(r.group).number;
  std::vector<int32_t> sent;
  const auto& records = board.Records();
  for (size_t i = from; i < records.size(); ++i) {
    const sim::FrameRecord& record = records[i];
    std::string reply;
    for (const auto& piece : record.replies) reply.append(piece.bytes.begin(), piece.bytes.end());
    if (const size_t end = reply.find('\r'); end != std::string::npos) reply.resize(end + 1);
    const std::string& f = record.frame;
    if (f.size() == 10 && f.starts_with("$WC" + Hex2(kPageSelect)) && reply == "$\x06\r") {
      select = static_cast<int32_t>(std::stoul(f.substr(5, 4), nullptr, 16));
    }
    if (f != "$RC" + Hex2(address) + "\r" || reply.size() < 6 || reply.front() != '$' ||
        reply.back() != '\r') {
      continue;
    }
    const std::string digits = reply.substr(1, reply.size() - 2);
    if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) continue;
    const int page = r.group == Group::PageA   ? (select >> 12) & 0xF
                     : r.group == Group::PageB ? (select >> 7) & 0x1F
                                               : r.number;
    if (page == r.number) sent.push_back(static_cast<int32_t>(std::stoul(digits, nullptr, 16)));
  }
  return sent;
}

// Whether a status text tells of a failure: the texts rfreg gives a command that was
// refused or not answered, a line it cannot trust, an interrupt.
inline bool SaysFailure(const std::string& status) {
  for (const char* mark : {"Fail", "unexpected bytes from the board", "does not stop sending",
                           "interrupted", "No Device Detected"}) {
    if (status.find(mark) != std::string::npos) return true;
  }
  return false;
}
// A board lost after its operation's last frame is told whether that operation went
// well or not.
inline bool SaysBoardLost(const std::string& status) {
  return status.find(" is lost") != std::string::npos;
}

}  // namespace rfreg::campaign
