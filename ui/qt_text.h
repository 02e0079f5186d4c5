// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the core (UTF-8) as Qt shows it.
#pragma once

#include <QString>
#include <string_view>

namespace rfreg::ui {

inline QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace rfreg::ui
