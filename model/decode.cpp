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

int64_t DecodeField(const FieldDesc& f, int64_t r, int64_t r2, bool wideTop) {
  switch (f.split) {
    case Split::Eth:
      return ((r & 0x0180) >> 7) + 4 * ((r & 0x8000) >> 15);
    case Split::Pml:
      return (r & 3) + 4 * ((r & 0x8000) >> 15);
    case Split::Idl:
      return ((r & 4) >> 2) + 2 * ((r & 0x4000) >> 14);
    case Split::Mrct:
      return 64 * ((r2 & 0xF000) >> 12) + ((r & 0x07E0) >> 5);
    case Split::None:
      break;
  }
  if (wideTop && f.hi == 15) return r / (int64_t{1} << f.lo);
  const int64_t mask = ((int64_t{1} << (f.hi - f.lo + 1)) - 1) << f.lo;
  return (r & mask) >> f.lo;
}

void UpdateReg(Panel& panel, const FileRegisters& file) {
  const auto& table = RegisterTable();
  for (size_t reg = 0; reg < table.size(); ++reg) {
    const RegisterDesc& r = table[reg];
    if (r.fields.empty()) continue;
    const int64_t value = CellOf(r, file.FileMainReg, file.FilePageAReg, file.FilePageBReg);
    const std::vector<int>& ids = panel.FieldControls(static_cast<int>(reg));
    for (size_t i : FieldOrder(r)) {
      const FieldDesc& f = r.fields[i];
      // Btn CMD is read as exactly 24 bits, each byte masked.
      const bool wideTop = r.hook != RegHook::BtnCmd;
      const int64_t v = DecodeField(f, value, file.FilePageBReg[5], wideTop);
      const int id = ids[i];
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
    // A control that already showed its value, or a box without an event (PSA), runs
    // no rule: one more run makes the cell the encoding of the decoded controls.
    panel.EncodeRegister(static_cast<int>(reg));
  }
}

}  // namespace rfreg
