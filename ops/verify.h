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
#include "ops/read_all.h"

namespace rfreg {

struct RegisterMismatch {
  const RegisterDesc* reg;
  int64_t image;                        // the image's cell
  int64_t chip;                         // what the chip state holds for the row
  std::vector<FieldDifference> fields;  // in the row's field order
};

struct VerifyOutcome {
  ReadAllOutcome readAll;
  std::vector<RegisterMismatch> differing;  // in Read All's order

  // Every row was read and none differs.
  [[nodiscard]] bool Matches() const { return readAll.Complete() && differing.empty(); }
};

// The rows of `rows` whose chip value differs from the image. Unknown rows and the
// byte-string pages (their words tell only part of their bytes) are left out.
std::vector<RegisterMismatch> ImageChipMismatches(const RegisterImage& image, const ChipState& chip,
                                                  std::span<const RegisterDesc* const> rows);

// A field as the read-back decode names it: "SDR[6:0]", "GRS".
std::string FieldTag(const FieldDesc& f);
// A field value decoded: its number and bits, as the read-back decode prints them,
// and a combo box's option text: "5 [0000101]", "1 [1] Fcgrf X32".
std::string DecodedField(const FieldDesc& f, int64_t bits);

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
