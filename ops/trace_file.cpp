// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/trace_file.h"

#include "files/safe_read.h"
#include "format/number_text.h"
#include "trace/trace_line.h"

namespace rfreg {

namespace {

// A long session's trace is a few megabytes; a larger file is something else.
constexpr InputFileKind kTraceFile{"trace file", uint64_t{16} << 20};

}  // namespace

bool ReadTrace(std::string_view text, std::vector<Exchange>& out, std::string* error) {
  ExchangeDecoder decoder;
  size_t start = 0;
  // number counts every line, blank ones too, so an error names the line as an editor shows it.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // With no final '\n', end is text.size(), so start passes the end and the loop stops.
    start = end + 1;
    if (line.empty()) continue;
    const auto record = trace::ParseTraceLine(line);
    if (!record) {
      if (error) *error = "line " + DecimalText(number) + " is not a trace line";
      return false;
    }
    // rfreg-sim writes from the board's side with the same arrows: '>' is a frame
    // the board took, '<' the reply it sent.
    const TraceDirection direction = record->direction == '>'        ? TraceDirection::Sent
                                     : record->note == "(discarded)" ? TraceDirection::Discarded
                                                                     : TraceDirection::Received;
    // Each record either starts a new exchange, which is appended, or changes one already in out,
    // which is replaced at update.row. A frame and its reply thus end as one entry.
    const ExchangeUpdate update = decoder.Add(record->at, direction, record->bytes);
    if (update.added) {
      out.push_back(update.exchange);
    } else {
      out[update.row] = update.exchange;
    }
  }
  return true;
}

bool ReadTraceFile(const std::string& path, std::vector<Exchange>& out, std::string* error) {
  std::string text;
  // The file's kind and size are checked first, so a file over 16 MiB (16 << 20 bytes) is refused
  // before any parsing.
  if (!ReadInputFile(path, kTraceFile, text, error)) return false;
  std::string why;
  if (ReadTrace(text, out, &why)) return true;
  if (error) *error = path + ": " + why;
  return false;
}

// Writes the same arrows and note that ReadTrace reads, so a saved exchange reads back with the
// same direction. A discarded exchange has no frame, only its bytes under '<'.
std::string ExchangeTraceLines(const Exchange& e) {
  if (e.kind == ReplyKind::Discarded) {
    return trace::TraceLine(e.sentAt, '<', e.reply.data(), e.reply.size(), "(discarded)");
  }
  std::string lines = trace::TraceLine(e.sentAt, '>', e.frame.data(), e.frame.size());
  if (e.replyAt) lines += trace::TraceLine(*e.replyAt, '<', e.reply.data(), e.reply.size());
  return lines;
}

}  // namespace rfreg
