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
      const TopBits top = r.hook == RegHook::BtnCmd ? TopBits::Masked : TopBits::Own;
      const int64_t v = Extract(
          f.runs,
          [&](const BitRun& run) {
            return run.Own() ? value
                             : CellOf(*FindRegisterById(run.cell), file.FileMainReg,
                                      file.FilePageAReg, file.FilePageBReg);
          },
          top);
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
