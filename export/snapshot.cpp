// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/snapshot.h"

#include <stdexcept>

namespace rfreg {

int32_t Snapshot::Value(const RegisterDesc& r) const {
  // at() throws std::out_of_range if the descriptor's row lies beyond the values taken.
  return values.at(TableIndex(r));
}

const Control& Snapshot::Get(std::string_view name) const {
  // The map's std::less<> lets a string_view look up a name without building a string.
  const auto it = byName_.find(name);
  if (it == byName_.end()) throw std::out_of_range("unknown control " + std::string(name));
  return controls[it->second];
}

Snapshot TakeSnapshot(const Panel& panel) {
  Snapshot s;
  for (const RegisterDesc& r : RegisterTable()) s.values.push_back(RegisterCell(panel.image, r));
  for (int id = 0; id < panel.ControlCount(); ++id) {
    // Maps each name to the control's position; emplace keeps the first id when names repeat.
    s.byName_.emplace(panel.At(id).name, s.controls.size());
    s.controls.push_back(panel.At(id));
  }
  return s;
}

bool HoldsValue(const RegisterDesc& r) {
  return !r.fields.empty();
}

size_t TableIndex(const RegisterDesc& r) {
  // Pointer difference, so `r` must be an element of RegisterTable() itself, not a copy of one.
  return static_cast<size_t>(&r - RegisterTable().data());
}

}  // namespace rfreg
