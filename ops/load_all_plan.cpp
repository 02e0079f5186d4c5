// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/load_all_plan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/text.h"

namespace rfreg {
namespace {

using Staged = std::array<uint8_t, BoardProtocol::kByteRegsSize>;

// A decimal byte box: a whole number 0..255, anything else is not a byte.
std::optional<uint8_t> DecimalByte(const std::string& text) {
  const std::optional<double> v = ParseNumber(text);
  if (!v || *v < 0 || *v > 255 || std::trunc(*v) != *v) return std::nullopt;
  return static_cast<uint8_t>(*v);
}

// The boxes of a byte-string page over the staging buffer, which keeps them: one byte
// per field from its decimal box (the most significant field first), or hex boxes,
// the last box first.
PlannedWrite StageBytes(const LoadAllSettings& s, const RegisterDesc& r, Staged& staged) {
  const size_t count = static_cast<size_t>(r.bytes.count);
  std::vector<bool> fromBox(count, false);
  for (size_t k = 0; k < count; ++k) {
    std::optional<uint8_t> b;
    if (r.bytes.boxes.empty()) {
      if (k < r.fields.size()) b = DecimalByte(s.control(ControlName(r.fields[k])).text);
    } else {
      const uint64_t v =
          AHex(s.control(BoxName(r.bytes.boxes, static_cast<int>(count - 1 - k))).text);
      if (v <= 255) b = static_cast<uint8_t>(v);
    }
    if (!b) continue;
    staged[k] = *b;
    fromBox[k] = true;
  }
  return {.reg = &r,
          .kind = WriteKind::Bytes,
          .address = static_cast<uint8_t>(PageWindowOf(r.group).number),
          .bytes = {staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(count)},
          .fromBox = std::move(fromBox)};
}

PlannedWrite WordWrite(const RegisterDesc& r, int address, int32_t value) {
  return {.reg = &r,
          .kind = WriteKind::Word,
          .address = static_cast<uint8_t>(address),
          .value = static_cast<uint16_t>(value & 0xFFFF)};
}

// Plans row r and changes `s` as its writes change what the next row finds: a byte
// page leaves its page selected in the image and its bytes in the staging buffer.
void PlanRowInto(LoadAllSettings& s, const RegisterDesc& r, std::vector<PlannedWrite>& out) {
  if (r.kind != RowKind::Register) return;
  // A byte-string page goes out whatever its "Load" column says.
  if (!r.writable && r.bytes.count == 0) return;
  if (r.group == Group::Main) {
    out.push_back(WordWrite(r, r.number, RegisterCell(s.image, r)));
    return;
  }
  const FieldRef select = FieldByControl(PageWindowOf(r.group).window.select);
  int32_t& selectCell = CellOf(select.reg, s.image.MainReg, s.image.PageAReg, s.image.PageBReg);
  const int32_t before = selectCell;
  // A select field at the top of its register owns every bit above it too.
  Insert(
      select.field.runs, r.number, [&](const BitRun&) -> int32_t& { return selectCell; },
      TopBits::Own);
  PlannedWrite selectWrite = WordWrite(r, select.reg.number, selectCell);
  selectWrite.kind = WriteKind::PageSelect;
  out.push_back(std::move(selectWrite));
  if (r.bytes.count > 0) {
    out.push_back(StageBytes(s, r, s.staged));
    return;
  }
  out.push_back(WordWrite(r, PageWindowOf(r.group).number, RegisterCell(s.image, r)));
  selectCell = before;
}

}  // namespace

LoadAllSettings SettingsOf(const Panel& panel, const Staged& staged) {
  return {.image = panel.image,
          .control = [&panel](std::string_view name) -> const Control& { return panel.Get(name); },
          .staged = staged};
}

std::vector<PlannedWrite> PlanLoadAll(const LoadAllSettings& settings) {
  LoadAllSettings s = settings;
  std::vector<PlannedWrite> plan;
  for (const RegisterDesc* r : LoadAllOrder()) {
    if (r->kind == RowKind::IdFifo) {
      for (PlannedWrite& w : PlanIdCode(s)) plan.push_back(std::move(w));
      continue;
    }
    PlanRowInto(s, *r, plan);
  }
  return plan;
}

std::vector<PlannedWrite> PlanRow(const LoadAllSettings& settings, const RegisterDesc& r) {
  LoadAllSettings s = settings;
  std::vector<PlannedWrite> writes;
  PlanRowInto(s, r, writes);
  return writes;
}

std::vector<PlannedWrite> PlanIdCode(const LoadAllSettings& settings) {
  const RegisterDesc& row = IdFifoRow();
  const BytePage& id = row.bytes;
  std::vector<uint8_t> code;  // the high byte (the last box) first; only each box's low byte
  for (int k = 0; k < id.count; ++k) {
    code.push_back(
        static_cast<uint8_t>(AHex(settings.control(BoxName(id.boxes, id.count - 1 - k)).text)));
  }
  // IDL: 0..3 = 2, 4, 6, 8 bytes
  const int length = settings.control(ControlName(FieldByName("PA0E", "IDL").field)).option;
  std::vector<PlannedWrite> writes;
  if (length == 0 || length == 2 || length == 3) {
    const size_t n = std::min(static_cast<size_t>(2 * (length + 1)), code.size());
    writes.push_back({.reg = &row,
                      .kind = WriteKind::IdCode,
                      .bytes = {code.begin(), code.begin() + static_cast<std::ptrdiff_t>(n)}});
  }
  writes.push_back(
      {.reg = &row, .kind = WriteKind::IdCode4, .bytes = {code.begin(), code.begin() + 4}});
  return writes;
}

std::vector<uint8_t> IdCodeOf(std::span<const PlannedWrite> plan) {
  for (const PlannedWrite& w : plan) {
    if (w.kind == WriteKind::IdCode || w.kind == WriteKind::IdCode4) return w.bytes;
  }
  return {};
}

std::vector<std::span<const PlannedWrite>> PlanSteps(std::span<const PlannedWrite> plan) {
  std::vector<std::span<const PlannedWrite>> steps;
  size_t begin = 0;
  for (size_t i = 1; i <= plan.size(); ++i) {
    if (i < plan.size() && plan[i].reg == plan[begin].reg) continue;
    if (i > begin) steps.push_back(plan.subspan(begin, i - begin));
    begin = i;
  }
  return steps;
}

}  // namespace rfreg
