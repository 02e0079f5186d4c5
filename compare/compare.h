// SPDX-License-Identifier: GPL-3.0-or-later
// Two settings side by side: every register value and every control that differs.
// The window's Compare with and rfreg-cli diff both use this comparison; the window
// can take the other side's value of a control as an edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/snapshot.h"

namespace rfreg {

struct RegisterDifference {
  const RegisterDesc* reg;
  int32_t a;
  int32_t b;
};

struct Comparison {
  std::vector<RegisterDifference> registers;  // table order
  std::vector<int> controls;                  // control ids, in the Panel's order
  bool Same() const { return registers.empty() && controls.empty(); }
};

Comparison Compare(const Snapshot& a, const Snapshot& b);

// A difference as the window lists it.
struct DifferenceRow {
  std::string reg;    // "[0A] Rx I", "ID Code & FIFO Control", "Frequency Setup"
  std::string field;  // "ETH"; a box's control name; empty for a register's value
  std::string bits;   // "15,8:7"; empty for boxes
  std::string a;      // `1 "x3"`, "0x1890", the box text
  std::string b;
  int control = -1;  // the control whose value can be taken; -1 for a register value
};

// Controls first (the ones a user can take), then the register values.
std::vector<DifferenceRow> DifferenceRows(const Comparison& c, const Snapshot& a,
                                          const Snapshot& b);

// {"registers": [{"id", "a", "b"}...], "fields": [{"control", "name", "a", "b"}...]}:
// register values as numbers; one type per kind of control: a field is always a
// number (a check box 0/1, a combo box its option position, a text box its number),
// a box that is no field (its "name" null) always its text.
std::string ComparisonJson(const Comparison& c, const Snapshot& a, const Snapshot& b);

// Loads a settings file into a Panel of its own, as File > Open would, without
// touching any other Panel. False with `error` filled when the file cannot be read.
[[nodiscard]] bool ReadSettingsFile(const std::string& path, Snapshot& out, std::string* error);

// Gives control `id` of `panel` the state it has in `from`, through the Panel's
// setters, so the register, its list row and the dirty flag follow as after any edit.
void TakeValue(Panel& panel, const Snapshot& from, int id);

// Takes every differing control, boxes first (the frequency boxes run the calculator,
// as a file load does), then the fields.
void TakeAll(Panel& panel, const Snapshot& from, const Comparison& c);

}  // namespace rfreg
