// SPDX-License-Identifier: GPL-3.0-or-later
// Verify: Read All, then image against chip, register by register. A register
// differs when a field the chip state tells (every field written, or the fields a
// read shows back as written) holds other bits than the image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/panel.h"
#include "model/readback_compare.h"
#include "ops/chip_state.h"
#include "ops/load_all_plan.h"
#include "ops/read_all.h"

namespace rfreg {

// A byte of a byte-string page, named by its bits as the boxes count them: box i holds
// bits 8i+7..8i (box 0 is the last byte on the wire).
struct ByteDifference {
  int box;
  uint8_t image;
  uint8_t chip;
  bool operator==(const ByteDifference&) const = default;
};

struct RegisterMismatch {
  const RegisterDesc* reg;
  int64_t image;                        // the image's cell
  int64_t chip;                         // what the chip state holds for the row
  std::vector<FieldDifference> fields;  // in the row's field order
  // A byte-string page instead: its bytes in wire order, and those that differ, the
  // first on the wire first.
  std::vector<uint8_t> imageBytes = {};
  std::vector<uint8_t> chipBytes = {};
  std::vector<ByteDifference> bytes = {};
};

struct VerifyOutcome {
  ReadAllOutcome readAll;
  std::vector<RegisterMismatch> differing;  // in Read All's order

  // Every row was read and none differs.
  [[nodiscard]] bool Matches() const { return readAll.Complete() && differing.empty(); }
};

// The rows of `rows` whose chip value differs from the image in what the chip state
// tells: a field, or a byte of a byte-string page against the bytes a write of
// `settings` would send. Unknown rows are left out.
std::vector<RegisterMismatch> ImageChipMismatches(const LoadAllSettings& settings,
                                                  const ChipState& chip,
                                                  std::span<const RegisterDesc* const> rows);

// A field as the read-back decode names it: "SDR[6:0]", "GRS".
std::string FieldTag(const FieldDesc& f);
// A field value decoded: its number and bits, as the read-back decode prints them,
// and a combo box's option text: "5 [0000101]", "1 [1] Fcgrf X32".
std::string DecodedField(const FieldDesc& f, int64_t bits);
// A byte of a byte-string page named by its bits, "b[15:8]", and decoded as a field:
// "32 [00100000]".
std::string ByteTag(const ByteDifference& d);
std::string DecodedByte(uint8_t byte);
// A mismatch's register values as Verify shows them: "0x0020", or a byte string's bytes
// in wire order, "0x00...01".
std::string ImageText(const RegisterMismatch& m);
std::string ChipText(const RegisterMismatch& m);

// The log lines, without line ends: Read All's summary, the verdict, then each
// differing register with its fields, image and chip decoded.
std::vector<std::string> VerifyLines(const VerifyOutcome& outcome);
// The verdict in a few words: "no register differs", "2 registers differ", or "no
// difference in the registers read" when some were not read.
std::string VerifyVerdict(const VerifyOutcome& outcome);

// A line of the table that shows Verify's outcome: a differing register with its
// values in hex, then each of its differing fields decoded both sides.
struct VerifyRow {
  std::string reg;    // the list caption on the register's line, "" on its fields' lines
  std::string field;  // the field tag, "" on the register's line
  std::string image;
  std::string chip;
  bool operator==(const VerifyRow&) const = default;
};
std::vector<VerifyRow> VerifyTable(const VerifyOutcome& outcome);

// "Verify Completed: no register differs", "Verify Fail: 2 registers differ",
// or Read All's failure.
std::string VerifyStatus(const VerifyOutcome& outcome);

}  // namespace rfreg
