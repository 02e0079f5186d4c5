// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/load_all_writes.h"

namespace rfreg {

std::vector<PlannedWrite> LoadAllPlanOf(const Snapshot& s) {
  // Rebuilds a register image and staged bytes from the snapshot, and looks controls up by name in
  // it, so PlanLoadAll plans from copies rather than from a live Panel.
  LoadAllSettings settings{
      .control = [&s](std::string_view name) -> const Control& { return s.Get(name); },
      .staged = s.byteRegs};
  RegisterImage& image = settings.image;
  for (const RegisterDesc& r : RegisterTable()) {
    // CellOf picks the main, page A or page B cell for each row.
    CellOf(r, image.MainReg, image.PageAReg, image.PageBReg) = s.Value(r);
  }
  return PlanLoadAll(settings);
}

}  // namespace rfreg
