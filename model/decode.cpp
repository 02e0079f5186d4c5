// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/decode.h"

#include <algorithm>

namespace rfreg {

namespace {

// Fields of one register in the order the decode sets them: ascending control index,
// or the register's own order.
std::vector<size_t> FieldOrder(const RegisterDesc& r) {
  std::vector<size_t> order(r.fields.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto rank = [&](size_t i) {
    const FieldDesc& f = r.fields[i];
    int key = f.index >= 0 ? f.index : f.lo;
    if (r.decodeOrder == DecodeOrder::CombosFirst && f.kind == FieldKind::Combo) key = -1;
    if (r.decodeOrder == DecodeOrder::TopTwoBitsFirst && f.lo >= 14) key = f.lo - 20;
    return key;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

}  // namespace

void DecodeField(Panel& panel, const RegisterDesc& r, size_t field, const DecodeCell& cell) {
  const FieldDesc& f = r.fields[field];
  const auto reg = static_cast<int>(&r - RegisterTable().data());
  // Btn CMD is read as exactly 24 bits, each byte masked.
  const TopBits top = r.hook == RegHook::BtnCmd ? TopBits::Masked : TopBits::Own;
  const int64_t v = Extract(
      f.runs, [&](const BitRun& run) { return cell(run.Own() ? r : *FindRegisterById(run.cell)); },
      top);
  const int id = panel.FieldControls(reg)[field];
  switch (f.kind) {
    case FieldKind::Check:
      if (v == 0 || v == 1) panel.SetChecked(id, v == 1);
      break;
    case FieldKind::Combo:
      // A value the list cannot show (PGBS 16-31) leaves the control as it is.
      if (v >= 0 && v < static_cast<int64_t>(f.options.size())) {
        panel.SetOption(id, static_cast<int>(v));
      }
      break;
    case FieldKind::Text:
      panel.SetText(id, DecimalText(v));
      break;
  }
}

void DecodeRegisterFields(Panel& panel, const RegisterDesc& r, const DecodeCell& cell) {
  for (size_t i : FieldOrder(r)) DecodeField(panel, r, i, cell);
  // A control that already showed its value, or a box without an event (PSA), runs
  // no rule: one more run makes the cell the encoding of the decoded controls.
  panel.EncodeRegister(static_cast<int>(&r - RegisterTable().data()));
}

void UpdateReg(Panel& panel, const FileRegisters& file) {
  const DecodeCell cell = [&](const RegisterDesc& r) -> int64_t {
    return CellOf(r, file.FileMainReg, file.FilePageAReg, file.FilePageBReg);
  };
  for (const RegisterDesc& r : RegisterTable()) {
    if (!r.fields.empty()) DecodeRegisterFields(panel, r, cell);
  }
}

}  // namespace rfreg
