// SPDX-License-Identifier: GPL-3.0-or-later
// Read All: the Read list read row by row, with the image's page selects put back at
// the end as Load All does.
#include "ops/read_all.h"

#include "ops/operations.h"

namespace rfreg {

const std::vector<const RegisterDesc*>& ReadAllRows() {
  static const std::vector<const RegisterDesc*> rows = [] {
    std::vector<const RegisterDesc*> out;
    for (const RegisterDesc& r : RegisterTable()) {
      if (r.kind == RowKind::Register && r.readable) out.push_back(&r);
    }
    return out;
  }();
  return rows;
}

std::string RegisterIds(std::span<const RegisterDesc* const> rows) {
  std::string out;
  for (const RegisterDesc* r : rows) {
    if (!out.empty()) out += ", ";
    out += RegisterId(*r);
  }
  return out;
}

std::vector<const RegisterDesc*> RowsRead(const ReadAllOutcome& o) {
  std::vector<const RegisterDesc*> rows;
  for (const RowReading& reading : o.read) rows.push_back(reading.reg);
  return rows;
}

std::string ReadAllSummary(const ReadAllOutcome& o) {
  const std::string read = std::to_string(o.read.size());
  std::string line =
      o.stopped ? "Read All stopped: " + read + " of " + std::to_string(o.total) + " registers read"
                : "Read All: " + read + " read";
  if (!o.stopped || !o.failed.empty()) line += ", " + std::to_string(o.failed.size()) + " failed";
  if (!o.failed.empty()) line += ": " + RegisterIds(o.failed);
  return line;
}

std::string ReadAllStatus(const ReadAllOutcome& o) {
  if (o.stopped) return ReadAllSummary(o);
  if (o.failed.empty()) return "Read All Completed";
  return "Read All Fail: " + std::to_string(o.failed.size()) + " of " + std::to_string(o.total) +
         " registers not read";
}

void Operations::DoReadAll() {
  readAll_ = {};
  readAll_.total = static_cast<int>(ReadAllRows().size());
  if (!Guard()) {
    // A board lost before the first read: nothing was read, and that is no success.
    readAll_.stopped = true;
    return;
  }
  // A page read leaves its page selected in the image; the settings stay as they were.
  const PutBack putBack(panel_, PutBackRegisters());
  ReadAllOutcome& o = readAll_;
  host_.SetStepCount(0, o.total);
  std::optional<Group> shown;
  bool lost = false;
  for (const RegisterDesc* r : ReadAllRows()) {
    // Stops as Load All does: after the exchange an interrupt came in. A line that
    // cannot be trusted, or a board lost for good, would fail every later read unsent.
    if (protocol_.Interrupted() || !protocol_.LineTrouble().empty() || lost) {
      o.stopped = true;
      break;
    }
    const int group = static_cast<int>(r->group);
    if (shown != r->group) {
      panel_.ShowListTab(group);
      shown = r->group;
    }
    panel_.MarkReadRow(group, r->number);
    if (DoReadRow(r->group, r->number)) {
      RowReading& reading = o.read.emplace_back();
      reading.reg = r;
      if (r->bytes.readAsBytes) {
        const auto bytes = std::span(protocol_.ByteRegs).first(static_cast<size_t>(r->bytes.count));
        reading.bytes.assign(bytes.begin(), bytes.end());
      } else {
        reading.word = static_cast<uint16_t>(protocol_.RegReadValue);
      }
    } else if (!protocol_.Interrupted()) {
      o.failed.push_back(r);
    }
    host_.SetStepCount(static_cast<int>(o.read.size() + o.failed.size()), o.total);
    // A lost board is opened again once an operation; the guard says whether it came back.
    lost = BoardLost() && !Guard();
  }
  host_.SetStepCount(0, 0);
}

void Operations::ReportReadAll() {
  panel_.ClearLog();
  panel_.SetStatus(ReadAllStatus(readAll_));
  panel_.AppendLog(ReadAllSummary(readAll_) + "\r\n");
}

void Operations::DoReadAllReported() {
  DoReadAll();
  // No board: the guard box said so, and nothing was read.
  if (result_ == OpResult::NoBoard) return;
  ReportReadAll();
}

}  // namespace rfreg
