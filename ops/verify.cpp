// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/verify.h"

#include <algorithm>

#include "model/text.h"
#include "ops/operations.h"

namespace rfreg {
namespace {

int OwnWidth(const FieldDesc& f) {
  int width = 0;
  for (const BitRun& run : f.runs) width += run.Own() ? run.Width() : 0;
  return width;
}

bool AllOwn(const FieldDesc& f) {
  for (const BitRun& run : f.runs) {
    if (!run.Own()) return false;
  }
  return true;
}

// width is in hex digits, so the mask keeps 4·width bits. Width 4 gives a mask of 0xFFFF, and a
// value of -1 then prints as "0xFFFF".
std::string Hex(int64_t value, int width) {
  const int64_t mask = (int64_t{1} << (4 * width)) - 1;
  return "0x" + HexValueText(value & mask, width).value_or("");
}

std::string ByteText(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) out += *HexValueText(b, 2);
  return out;
}

// Gives n, then the matching suffix: Plural(2, " register differs", " registers differ") gives "2
// registers differ".
std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + (n == 1 ? one : many);
}

}  // namespace

std::vector<RegisterMismatch> ImageChipMismatches(const LoadAllSettings& settings,
                                                  const ChipState& chip,
                                                  std::span<const RegisterDesc* const> rows) {
  std::vector<RegisterMismatch> out;
  for (const RegisterDesc* r : rows) {
    const ChipRow& row = chip.Row(*r);
    const int64_t cell = RegisterCell(settings.image, *r);
    // A byte-string page is compared byte by byte against the bytes a write would send, and only
    // when the chip state knows every field. A row with no planned write has nothing to compare.
    if (r->bytes.count > 0 && !r->bytes.boxes.empty()) {
      if (!row.known || row.knowledge != ChipKnowledge::AllFields) continue;
      const std::vector<PlannedWrite> writes = PlanRow(settings, *r);
      if (writes.empty()) continue;
      // The last planned write is taken as the row's own bytes; any earlier ones are not compared.
      const PlannedWrite& own = writes.back();
      RegisterMismatch m{r, cell, 0, {}, own.bytes, row.bytes, {}};
      const size_t n = std::min(m.imageBytes.size(), m.chipBytes.size());
      for (size_t k = 0; k < n; ++k) {
        // A box that holds no byte says nothing of the chip's.
        if (!own.fromBox[k] || m.imageBytes[k] == m.chipBytes[k]) continue;
        // Boxes count from the wire's end: with four bytes, k = 0 is box 3 and k = 3 is box 0.
        m.bytes.push_back(
            {static_cast<int>(m.imageBytes.size() - 1 - k), m.imageBytes[k], m.chipBytes[k]});
      }
      // A length difference alone still reports the row, with an empty byte list.
      if (!m.bytes.empty() || m.imageBytes.size() != m.chipBytes.size()) {
        out.push_back(std::move(m));
      }
      continue;
    }
    // Every other row is compared field by field, and a row with no differing field is left out.
    std::vector<FieldDifference> fields = ChipDifferences(*r, cell, row);
    if (!fields.empty()) out.push_back({r, cell, ChipValue(*r, row), std::move(fields)});
  }
  return out;
}

std::string ByteTag(const ByteDifference& d) {
  return "b[" + std::to_string(8 * d.box + 7) + ":" + std::to_string(8 * d.box) + "]";
}

std::string DecodedByte(uint8_t byte) {
  std::string digits = dec2bin(byte);
  // The digits are padded on the left to eight, so 32 becomes "32 [00100000]".
  digits.insert(0, 8 - digits.size(), '0');
  return std::to_string(byte) + " [" + digits + "]";
}

std::string ImageText(const RegisterMismatch& m) {
  return m.imageBytes.empty() ? Hex(m.image, ValueDigits(*m.reg)) : "0x" + ByteText(m.imageBytes);
}

std::string ChipText(const RegisterMismatch& m) {
  return m.chipBytes.empty() ? Hex(m.chip, ValueDigits(*m.reg)) : "0x" + ByteText(m.chipBytes);
}

// FieldShortName gives the bare name. When the label continues with '[' right after it, the tag
// runs through the matching ']', so "SDR" becomes "SDR[6:0]". Without a ']', the bare name stays.
std::string FieldTag(const FieldDesc& f) {
  std::string tag = FieldShortName(f);
  // The bits in brackets belong to the name, as the read-back decode prints it.
  if (f.label.size() > tag.size() && f.label[tag.size()] == '[') {
    const size_t close = f.label.find(']', tag.size());
    if (close != std::string::npos) tag = f.label.substr(0, close + 1);
  }
  return tag;
}

std::string DecodedField(const FieldDesc& f, int64_t bits) {
  std::string digits = dec2bin(bits);
  const auto width = static_cast<size_t>(OwnWidth(f));
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  std::string out = std::to_string(bits) + " [" + digits + "]";
  // The option text is added only when the field owns all its bits, so that the value is the whole
  // index, and only when the index is in range. Example: 1 in a two-option box gives "1 [1] "
  // followed by option 1.
  if (f.kind == FieldKind::Combo && AllOwn(f) && bits >= 0 &&
      bits < static_cast<int64_t>(f.options.size())) {
    out += " " + f.options[static_cast<size_t>(bits)];
  }
  return out;
}

// The first line is Read All's summary and the second the verdict. VerifyTable's rows follow: a
// register's line starts with " > ", and its field and byte lines are indented three spaces.
std::vector<std::string> VerifyLines(const VerifyOutcome& o) {
  std::vector<std::string> lines{ReadAllSummary(o.readAll)};
  if (!o.differing.empty()) {
    lines.push_back(
        "Verify: " + Plural(o.differing.size(), " register differs", " registers differ") +
        " from the image");
  } else {
    // Rows not read were not compared: no word of the verdict may sound like a match.
    lines.push_back(o.readAll.Complete() ? "Verify: no register differs from the image"
                                         : "Verify: no difference in the registers read");
  }
  for (const VerifyRow& row : VerifyTable(o)) {
    lines.push_back(row.field.empty()
                        ? " > " + row.reg + ": image " + row.image + ", chip " + row.chip
                        : "   " + row.field + ": image " + row.image + ", chip " + row.chip);
  }
  return lines;
}

std::string VerifyVerdict(const VerifyOutcome& o) {
  if (!o.differing.empty())
    return Plural(o.differing.size(), " register differs", " registers differ");
  return o.readAll.Complete() ? "no register differs" : "no difference in the registers read";
}

std::vector<VerifyRow> VerifyTable(const VerifyOutcome& o) {
  std::vector<VerifyRow> rows;
  for (const RegisterMismatch& m : o.differing) {
    rows.push_back({m.reg->listCaption, "", ImageText(m), ChipText(m)});
    for (const FieldDifference& d : m.fields) {
      rows.push_back({"", FieldTag(*d.field), DecodedField(*d.field, d.image),
                      DecodedField(*d.field, d.chip)});
    }
    for (const ByteDifference& d : m.bytes) {
      rows.push_back({"", ByteTag(d), DecodedByte(d.image), DecodedByte(d.chip)});
    }
  }
  return rows;
}

std::string VerifyStatus(const VerifyOutcome& o) {
  // An incomplete Read All reports its own failure, even when differences were found.
  if (!o.readAll.Complete()) return ReadAllStatus(o.readAll);
  if (o.differing.empty()) return "Verify Completed: no register differs";
  return "Verify Fail: " + Plural(o.differing.size(), " register differs", " registers differ");
}

// verify_ is reset first, so after a NoBoard return it holds an empty outcome. Only the rows Read
// All actually read are compared.
void Operations::DoVerify() {
  verify_ = {};
  DoReadAll();
  if (result_ == OpResult::NoBoard) return;
  verify_.readAll = readAll_;
  verify_.differing = ImageChipMismatches(SettingsOf(panel_, byteRegs_), chip_, RowsRead(readAll_));
  // A difference fails the operation as a failed read would: scripts go by the outcome.
  if (!verify_.differing.empty() && result_ == OpResult::Ok) result_ = OpResult::Failed;
  // The log is cleared and rewritten with Verify's lines, each ended by "\r\n".
  panel_.ClearLog();
  panel_.SetStatus(VerifyStatus(verify_));
  for (const std::string& line : VerifyLines(verify_)) panel_.AppendLog(line + "\r\n");
}

}  // namespace rfreg
