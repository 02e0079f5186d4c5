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

// Value placed into the register for a split field's value v.
double PlaceSplit(Split split, int64_t v) {
  switch (split) {
    case Split::Eth:
      return static_cast<double>(((v & 3) << 7) + (((v & 4) >> 2) << 15));
    case Split::Pml:
      return static_cast<double>((v & 3) + (((v & 4) >> 2) << 15));
    case Split::Idl:
      return static_cast<double>(((v & 1) << 2) + (((v & 2) >> 1) << 14));
    case Split::Mrct:
      return static_cast<double>((v & 0x3F) << 5);
    case Split::None:
      break;
  }
  return 0;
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
    if (f.split != Split::None) {
      sum += PlaceSplit(f.split, WholePart(v));
    } else {
      sum += std::ldexp(v, f.lo);
    }
  }
  if (r.hook == RegHook::PllI) sum += RegisterCell(panel.image, r) & 0x1FF;
  if (r.hook == RegHook::Syn) {
    const int64_t mrct = WholePart(LeadingNumber(panel.Get("Text_Page15_5").text));
    sum += static_cast<double>(((mrct & 0x3C0) >> 6) << 12);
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
  if (r.hook == RegHook::Wcal && trigger >= 0 &&
      controls_[static_cast<size_t>(trigger)].kind == FieldKind::Text) {
    // MRCT also feeds SYN: its row is refreshed before this one.
    for (size_t s = 0; s < table.size(); ++s) {
      if (table[s].hook != RegHook::Syn) continue;
      StoreValue(*this, table[s], ComputeValue(*this, static_cast<int>(s)));
      WriteListText(table[s]);
    }
  }
  WriteListText(r);
  if (r.hook == RegHook::TxI && onTxIEncoded) onTxIEncoded();
}

}  // namespace rfreg
