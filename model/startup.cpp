// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/startup.h"

#include <utility>

namespace rfreg {

void ApplyFieldDefaults(Panel& panel) {
  const auto& table = RegisterTable();
  for (size_t reg = 0; reg < table.size(); ++reg) {
    const RegisterDesc& r = table[reg];
    // Registers without fields get no defaults and fire no event.
    if (r.fields.empty()) continue;
    // ids is indexed in step with r.fields, so the panel must hold one control per field of the
    // register.
    const std::vector<int>& ids = panel.FieldControls(static_cast<int>(reg));
    for (size_t i = 0; i < r.fields.size(); ++i) {
      const FieldDesc& f = r.fields[i];
      switch (f.kind) {
        case FieldKind::Check:
          panel.SetChecked(ids[i], f.def != 0);
          break;
        case FieldKind::Combo:
          panel.SetOption(ids[i], f.def);
          break;
        case FieldKind::Text:
          // Text fields take the default written in decimal.
          panel.SetText(ids[i], DecimalText(f.def));
          break;
      }
    }
    // Fired once per register, after all its controls are set, so its rule computes from the
    // complete defaults.
    panel.FireEvent(panel.Id(r.startupEvent));
  }
}

void StartUp(Panel& panel) {
  ApplyFieldDefaults(panel);
  panel.SelectListRow(0, 0);
  const std::pair<const char*, const char*> inputs[] = {
      {"crystal_freq_0", "12.8"}, {"compare_freq_0", "12.8"}, {"RF_freq_0", "433.2"},
      {"crystal_freq_1", "12"},   {"compare_freq_1", "12"},   {"RF_freq_1", "432"},
  };
  // Each box is found by its name and set in the order of the list above.
  for (const auto& [box, text] : inputs) panel.SetText(panel.Id(box), text);
  panel.ShowListTab(0);
  panel.ShowCommandTab(1);
  panel.SelectListRow(0, 0);
  // Comes last, so none of the start-up edits count as changes.
  panel.MarkUnchanged();
}

}  // namespace rfreg
