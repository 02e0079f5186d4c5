// SPDX-License-Identifier: GPL-3.0-or-later
// Read All: every row of the Read list, main registers first, then Page A and Page B,
// read back as a click in the list reads it. The chip state learns each word read; a
// row whose read failed is unknown afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/fields.h"

namespace rfreg {

// One row the board answered.
struct RowReading {
  const RegisterDesc* reg = nullptr;
  uint16_t word = 0;           // the word read (none for a page read as bytes)
  std::vector<uint8_t> bytes;  // a page read as bytes: the bytes as the board sent them
};

struct ReadAllOutcome {
  int total = 0;                            // rows of the Read list
  std::vector<RowReading> read;             // in read order
  std::vector<const RegisterDesc*> failed;  // not answered, in read order
  bool stopped = false;  // ended before the last row: interrupted, a line that cannot
                         // be trusted, or a lost board

  // Every row of the Read list was read.
  [[nodiscard]] bool Complete() const {
    return !stopped && failed.empty() && static_cast<int>(read.size()) == total;
  }
};

// The rows Read All reads, in its order: the "Read" rows of the three lists.
const std::vector<const RegisterDesc*>& ReadAllRows();

// "00, PA03, PB05": the rows' list-caption ids.
std::string RegisterIds(std::span<const RegisterDesc* const> rows);
// The rows that were read, in order.
std::vector<const RegisterDesc*> RowsRead(const ReadAllOutcome& outcome);

// The log line: "Read All: 25 read, 0 failed", with failures "Read All: 23 read,
// 2 failed: 0E, PA03"; ended early: "Read All stopped: 3 of 25 registers read" and
// its failures.
std::string ReadAllSummary(const ReadAllOutcome& outcome);
// The status: "Read All Completed", "Read All Fail: 2 of 25 registers not read", or
// the summary of a Read All that stopped.
std::string ReadAllStatus(const ReadAllOutcome& outcome);

}  // namespace rfreg
