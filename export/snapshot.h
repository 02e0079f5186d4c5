// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a Panel as plain data: every register cell, every control's state
// and the byte staging buffer. The exports and the comparison read only this, so the
// Panel is looked at in one place.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"
#include "model/panel.h"

namespace rfreg {

struct Snapshot {
  std::vector<int32_t> values;    // per row of RegisterTable(): its image cell
  std::vector<Control> controls;  // per control id, as the Panel numbers them
  std::array<uint8_t, 41> byteRegs{};

  int32_t Value(const RegisterDesc& r) const;
  // The control of that name; throws std::out_of_range naming it when there is none.
  const Control& Get(std::string_view name) const;

 private:
  friend Snapshot TakeSnapshot(const Panel& panel);
  std::map<std::string, size_t, std::less<>> byName_;
};

Snapshot TakeSnapshot(const Panel& panel);

// Registers that hold a value of their own: the page windows and the byte-string
// pages kept in boxes do not.
bool HoldsValue(const RegisterDesc& r);

// The row of RegisterTable() a register descriptor is.
size_t TableIndex(const RegisterDesc& r);

}  // namespace rfreg
