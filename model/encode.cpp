// SPDX-License-Identifier: GPL-3.0-or-later
// The field editing rule: a register's text guard, the value computed from its
// controls, and the value stored with its list text. The decode (model/decode.cpp)
// is the way back.
#include <algorithm>
#include <cmath>

#include "model/panel.h"

namespace rfreg {
namespace {

int64_t WholePart(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(v, -9.0e15, 9.0e15)));
}

// The text guard: false when a guarded box is empty (the rule stops). A box out of
// range is rewritten, which is a Change of the box and runs the rule again, nested.
bool RunGuard(Panel& panel, const RegisterDesc& r, int trigger) {
  const bool changeTrigger = trigger >= 0 && panel.At(trigger).kind == FieldKind::Text;
  const bool guarded = !r.guarded.empty() && (r.guardMode == GuardMode::AllEvents || changeTrigger);
  for (size_t i = 0; i < r.guarded.size(); ++i) {
    if (r.hook == RegHook::Fifo && i == 1) {
      // The byte count follows FEP even when the PSA check then stops the rule.
      const double fep = LeadingNumber(panel.Get("Text_FEP_0").text);
      panel.SetLabel("lbl_FIFO_0", "Byte count=" + DecimalText(WholePart(fep) + 1));
    }
    if (!guarded) continue;
    const int id = panel.Id(r.guarded[i]);
    const Control& c = panel.At(id);
    if (c.text.empty()) return false;
    const int max = FieldMax(FieldOf(c));
    const std::optional<double> n = ParseNumber(c.text);
    std::string replacement;
    if (!n || *n > max) {
      replacement = DecimalText(max);
    } else if (*n < 0) {
      replacement = "0";
    } else if (*n != std::trunc(*n)) {
      replacement = DecimalText(WholePart(*n));
    }
    if (!replacement.empty()) panel.SetText(id, replacement);
  }
  return true;
}

double FieldValue(const Control& c, const FieldDesc& f) {
  switch (f.kind) {
    case FieldKind::Check:
      return c.checked ? 1 : 0;
    case FieldKind::Combo:
      return c.option;
    case FieldKind::Text:
      break;
  }
  return LeadingNumber(c.text);
}

double ComputeValue(const Panel& panel, int reg) {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  double sum = 0;
  for (int id : panel.FieldControls(reg)) {
    const Control& c = panel.At(id);
    const FieldDesc& f = r.fields[static_cast<size_t>(c.field)];
    if (r.hook == RegHook::PllI && !f.hasEvent) continue;  // IP comes from the stored value
    const double v = FieldValue(c, f);
    if (f.runs.size() == 1 && f.runs[0].Own()) {
      // One run keeps the established arithmetic: the box's number, fraction and all,
      // scaled into place and rounded once with the rest.
      sum += std::ldexp(v, f.lo);
    } else {
      sum += static_cast<double>(PlaceIn(f.runs, WholePart(v), {}));
    }
  }
  if (r.hook == RegHook::PllI) sum += RegisterCell(panel.image, r) & 0x1FF;
  const std::string id = RegisterId(r);
  for (const FieldDesc* f : FieldsReaching(r)) {
    const double v = FieldValue(panel.Get(ControlName(*f)), *f);
    sum += static_cast<double>(PlaceIn(f->runs, WholePart(v), id));
  }
  return std::nearbyint(sum);  // one rounding, halves to even
}

void StoreValue(Panel& panel, const RegisterDesc& r, double v) {
  panel.SetRegister(r, static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

void Panel::EncodeRegister(int reg, int trigger) {
  const auto& table = RegisterTable();
  if (reg < 0 || reg >= static_cast<int>(table.size())) return;
  const RegisterDesc& r = table[static_cast<size_t>(reg)];
  if (r.fields.empty()) return;
  if (!RunGuard(*this, r, trigger)) return;
  StoreValue(*this, r, ComputeValue(*this, reg));
  if (trigger >= 0 && controls_[static_cast<size_t>(trigger)].kind == FieldKind::Text) {
    // A box with bits in another register (MRCT in SYN) feeds that register too: its
    // row is refreshed before this one.
    for (const RegisterDesc* other : RegistersReached(r)) {
      StoreValue(*this, *other, ComputeValue(*this, static_cast<int>(other - table.data())));
      WriteListText(*other);
    }
  }
  WriteListText(r);
  if (r.hook == RegHook::TxI && onTxIEncoded) onTxIEncoded();
}

}  // namespace rfreg
