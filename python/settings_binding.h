// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg.Settings: one set of settings (a Document) with its edits, files, exports and
// comparison, and rfreg.Board bound to the board operations.
#pragma once

#include <pybind11/pybind11.h>

namespace rfreg::python {

void BindSettings(pybind11::module_& m);
void BindBoard(pybind11::module_& m);

}  // namespace rfreg::python
