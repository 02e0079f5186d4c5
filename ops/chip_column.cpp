// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/chip_column.h"

#include <algorithm>

#include "model/text.h"
#include "ops/calibration.h"
#include "ops/verify.h"

namespace rfreg {
namespace {

std::string Hex(const RegisterDesc& r, int64_t value) {
  const int digits = ValueDigits(r);
  // Masks to the row's digit count, so with four digits a negative value shows only its low 16
  // bits as "0xFFFF"-style text.
  const int64_t mask = (int64_t{1} << (4 * digits)) - 1;
  return "0x" + HexValueText(value & mask, digits).value_or("");
}

std::string ByteText(std::span<const uint8_t> bytes) {
  std::string out;
  // Two hex digits per byte with no separator, so three bytes make six digits.
  for (uint8_t b : bytes) out += *HexValueText(b, 2);
  return out;
}

std::string Seen(const ChipRow& chip) {
  return "Seen at " + LocalTimeText(chip.at);
}

// A read tells only some fields: say which, so that an unmarked row is not taken for
// a chip known to match in every field.
std::string ReadBackLine(const RegisterDesc& r) {
  std::string tags;
  for (const FieldDesc& f : r.fields) {
    if (ReadsBackAsWritten(r, f)) tags += (tags.empty() ? "" : ", ") + FieldTag(f);
  }
  if (tags.empty()) return "Read back: a read shows no field as written, nothing is compared";
  return "Read back: compared in " + tags + ", the fields a read shows as written";
}

ChipCell ByteStringCell(const RegisterDesc& r, std::span<const uint8_t> imageBytes,
                        const ChipRow& chip) {
  ChipCell cell;
  // ranges::equal also compares lengths, so an empty image byte list never matches a known chip.
  const bool same = std::ranges::equal(chip.bytes, imageBytes);
  cell.state = same ? ChipCellState::Same : ChipCellState::Differs;
  cell.text = std::to_string(chip.bytes.size()) + " bytes";
  if (!same) cell.marker = kChipDiffersMarker;
  cell.toolTip = r.listCaption + ": chip " + (same ? "as in the image" : "differs from the image") +
                 "\nChip  " + ByteText(chip.bytes) + "\nImage " + ByteText(imageBytes) + "\n" +
                 Seen(chip);
  return cell;
}

}  // namespace

ChipCell ChipColumnCell(const RegisterDesc& r, int64_t image, std::span<const uint8_t> imageBytes,
                        const ChipRow& chip) {
  ChipCell cell;
  // Rows that are not registers (page windows, the ID/FIFO row) keep the empty None cell.
  if (r.kind != RowKind::Register) return cell;
  if (!chip.known) {
    cell.state = ChipCellState::Unknown;
    cell.text = kChipNotKnown;
    cell.toolTip = r.listCaption + ": " + kChipNotKnown +
                   " on the chip\nNo write or read of it since start-up, or since a reset, "
                   "Init. RF, a lost board or a failed exchange may have changed it";
    return cell;
  }
  const bool boxes = r.bytes.count > 0 && !r.bytes.boxes.empty();
  // Byte-string pages with boxes are compared byte by byte; the button command page and other rows
  // go through the fields.
  if (boxes) return ByteStringCell(r, imageBytes, chip);

  ChipRow seen = chip;
  // For the button command page, ChipValue builds the value from its bytes: {0x00, 0x12, 0x34}
  // gives 0x001234.
  seen.value = ChipValue(r, chip);
  const std::vector<FieldDifference> fields = ChipDifferences(r, image, seen);
  cell.state = fields.empty() ? ChipCellState::Same : ChipCellState::Differs;
  // The button command known from a word read alone: the word, not six digits that
  // would claim a byte that was not read.
  const bool wordOnly = r.bytes.count > 0 && seen.knowledge == ChipKnowledge::ReadBack;
  cell.text =
      wordOnly ? "0x" + HexValueText(seen.value & 0xFFFF, 4).value_or("") : Hex(r, seen.value);
  if (!fields.empty()) cell.marker = kChipDiffersMarker;

  std::string tip = r.listCaption + ": chip " + cell.text;
  // The state depends only on the fields the chip tells, so a Same cell can still show "image
  // 0x..." here when bits a read does not tell differ.
  tip += seen.value == image ? ", as in the image" : ", image " + Hex(r, image);
  for (const FieldDifference& d : fields) {
    tip += "\n" + FieldTag(*d.field) + ": image " + DecodedField(*d.field, d.image) + ", chip " +
           DecodedField(*d.field, d.chip);
  }
  if (seen.knowledge == ChipKnowledge::ReadBack) tip += "\n" + ReadBackLine(r);
  cell.toolTip = tip + "\n" + Seen(chip);
  return cell;
}

// Rows without a register get an empty cell, which keeps the cells aligned with the list.
std::vector<ChipCell> ChipColumn(Group group, const LoadAllSettings& settings,
                                 const ChipState& chip) {
  std::vector<ChipCell> cells;
  const int rows = RowCount(group);
  cells.reserve(static_cast<size_t>(rows));
  for (int n = 0; n < rows; ++n) {
    const RegisterDesc* r = FindRegister(group, n);
    if (r == nullptr) {
      cells.emplace_back();
      continue;
    }
    std::vector<uint8_t> bytes;
    // The image bytes are planned only for known byte-string rows, because only those reach
    // ByteStringCell. They are the bytes of the row's last planned write.
    if (r->bytes.count > 0 && !r->bytes.boxes.empty() && chip.Row(*r).known) {
      const std::vector<PlannedWrite> writes = PlanRow(settings, *r);
      if (!writes.empty()) bytes = writes.back().bytes;
    }
    cells.push_back(ChipColumnCell(*r, RegisterCell(settings.image, *r), bytes, chip.Row(*r)));
  }
  return cells;
}

}  // namespace rfreg
