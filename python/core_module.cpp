// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg._core: the C++ side of the rfreg package. rfreg/__init__.py adds the
// exceptions and record types and is what scripts import.
#include <pybind11/pybind11.h>

#include "python/settings_binding.h"
#include "rfreg/version.h"

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C++ core of the rfreg package; import rfreg instead.";
  m.attr("__version__") = rfreg::kVersion;
  rfreg::python::BindSettings(m);
  rfreg::python::BindBoard(m);
}
