// SPDX-License-Identifier: GPL-3.0-or-later
// File dialog filters: the core's "description|pattern|description|pattern"
// form turned into Qt name filters.
#pragma once

#include <QStringList>
#include <string>

namespace rfreg::ui {

// "cfg Files(*.cfg)|*.cfg|All Files(*.*)|*.*" gives {"cfg Files(*.cfg)", "All Files(*.*) (*)"}:
// the description is kept as the user reads it and the pattern is what Qt matches.
// "*.*" matches every file, with or without a dot, as it does on Windows.
QStringList ToQtNameFilters(const std::string& filter);

}  // namespace rfreg::ui
