// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/trace_file.h"

#include <charconv>

#include "sim/trace.h"

namespace rfreg {

bool ReadTrace(std::istream& in, std::vector<Exchange>& out, std::string* error) {
  ExchangeDecoder decoder;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    const auto record = sim::ParseTraceLine(line);
    if (!record) {
      char buf[12];
      const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
      if (error) *error = "line " + std::string(buf, end) + " is not a trace line";
      return false;
    }
    // rfreg-sim writes from the board's side with the same arrows: '>' is a frame
    // the board took, '<' the reply it sent.
    const TraceDirection direction = record->direction == '>'        ? TraceDirection::Sent
                                     : record->note == "(discarded)" ? TraceDirection::Discarded
                                                                     : TraceDirection::Received;
    const ExchangeUpdate update = decoder.Add(record->at, direction, record->bytes);
    if (update.added) {
      out.push_back(update.exchange);
    } else {
      out[update.row] = update.exchange;
    }
  }
  return true;
}

std::string ExchangeTraceLines(const Exchange& e) {
  if (e.kind == ReplyKind::Discarded) {
    return sim::TraceLine(e.sentAt, '<', e.reply.data(), e.reply.size(), "(discarded)");
  }
  std::string lines = sim::TraceLine(e.sentAt, '>', e.frame.data(), e.frame.size());
  if (e.replyAt) lines += sim::TraceLine(*e.replyAt, '<', e.reply.data(), e.reply.size());
  return lines;
}

}  // namespace rfreg
