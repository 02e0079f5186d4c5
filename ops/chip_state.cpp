// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/chip_state.h"

namespace rfreg {
namespace {

const ChipRow kUnknown{};

ChipRow Known(ChipKnowledge knowledge, int64_t value) {
  return {.known = true,
          .knowledge = knowledge,
          .value = value,
          .bytes = {},
          .at = std::chrono::system_clock::now()};
}

// A word read of a byte-string page: the page's last two bytes on the wire, the high
// one first. Over the bytes written they replace the last two; alone they are all a
// read tells, and the bytes before them stay 0 there.
void ReadLastBytes(ChipRow& row, const RegisterDesc& r, uint16_t word) {
  const auto count = static_cast<size_t>(r.bytes.count);
  const bool written =
      row.known && row.knowledge == ChipKnowledge::AllFields && row.bytes.size() == count;
  std::vector<uint8_t> bytes = written ? row.bytes : std::vector<uint8_t>(count, 0);
  bytes[count - 2] = static_cast<uint8_t>(word >> 8);
  bytes[count - 1] = static_cast<uint8_t>(word & 0xFF);
  row = Known(written ? ChipKnowledge::AllFields : ChipKnowledge::ReadBack, 0);
  row.bytes = std::move(bytes);
}

}  // namespace

std::optional<size_t> ChipState::Index(const RegisterDesc& r) {
  const auto slot = static_cast<size_t>(r.slot);
  if (r.kind == RowKind::IdFifo || slot >= kRows) return std::nullopt;
  return slot;
}

ChipRow* ChipState::Find(const RegisterDesc& r) {
  const std::optional<size_t> slot = Index(r);
  return slot ? &rows_[*slot] : nullptr;
}

const ChipRow& ChipState::Row(const RegisterDesc& r) const {
  const std::optional<size_t> slot = Index(r);
  return slot ? rows_[*slot] : kUnknown;
}

void ChipState::Wrote(const RegisterDesc& r, int64_t value) {
  if (ChipRow* row = Find(r)) *row = Known(ChipKnowledge::AllFields, value);
}

void ChipState::WroteBytes(const RegisterDesc& r, std::span<const uint8_t> bytes) {
  ChipRow* row = Find(r);
  if (row == nullptr) return;
  *row = Known(ChipKnowledge::AllFields, 0);
  row->bytes.assign(bytes.begin(), bytes.end());
}

void ChipState::Read(const RegisterDesc& r, uint16_t word) {
  ChipRow* row = Find(r);
  if (row == nullptr) return;
  if (r.bytes.count > 0) {
    ReadLastBytes(*row, r, word);
    return;
  }
  if (!row->known || row->knowledge != ChipKnowledge::AllFields) {
    *row = Known(ChipKnowledge::ReadBack, word);
    return;
  }
  // The fields the read shows replace the written ones; the others stay as written.
  int64_t value = row->value;
  for (const FieldDesc& f : r.fields) {
    if (!ReadsBackAsWritten(r, f)) continue;
    const int64_t bits = Extract(f.runs, [&](const BitRun&) { return int64_t{word}; });
    Insert(f.runs, bits, [&](const BitRun&) -> int64_t& { return value; });
  }
  // So do the bits of no field: the chip holds what the read shows there.
  const int64_t shown = FieldlessBitsReadBack(r);
  value = (value & ~shown) | (word & shown);
  *row = Known(ChipKnowledge::AllFields, value);
}

void ChipState::ReadBytes(const RegisterDesc& r, std::span<const uint8_t> bytes) {
  ChipRow* row = Find(r);
  if (row == nullptr) return;
  *row = Known(ChipKnowledge::AllFields, 0);
  row->bytes.assign(bytes.begin(), bytes.end());
}

void ChipState::Forget(const RegisterDesc& r) {
  if (ChipRow* row = Find(r)) *row = {};
}

void ChipState::ForgetGroup(Group group) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.group == group) Forget(r);
  }
}

void ChipState::ForgetAll() {
  rows_.fill({});
}

int64_t FieldlessBits(const RegisterDesc& r) {
  int64_t owned = 0;
  for (const FieldDesc& f : r.fields) {
    for (const BitRun& run : f.runs) {
      if (run.Own()) owned |= RunMask(run);
    }
  }
  return 0xFFFF & ~owned;
}

int64_t FieldlessBitsReadBack(const RegisterDesc& r) {
  int64_t status = 0;
  for (const StatusField& s : r.status) {
    if (s.bits.Own()) status |= RunMask(s.bits);
  }
  return FieldlessBits(r) & ~status;
}

int64_t ChipValue(const RegisterDesc& r, const ChipRow& chip) {
  // Only the button command's three bytes make a cell; the long byte strings have no
  // fields and are compared byte by byte.
  if (r.bytes.count == 0 || r.fields.empty()) return chip.value;
  int64_t value = 0;
  for (uint8_t b : chip.bytes) value = (value << 8) | b;
  return value;
}

std::vector<FieldDifference> ChipDifferences(const RegisterDesc& r, int64_t image,
                                             const ChipRow& chip) {
  if (!chip.known) return {};
  return DifferingFields(r, image, ChipValue(r, chip), chip.knowledge);
}

}  // namespace rfreg
