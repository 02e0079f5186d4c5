// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command buttons, named and captioned from the command table
// (ops/command_table.h). The frames and tabs place them by name; the window connects them.
#pragma once

#include <string_view>

class QPushButton;
class QWidget;

namespace rfreg::ui {

// A button named and captioned from the command table; throws for an unknown name.
QPushButton* MakeCommandButton(std::string_view name, QWidget* parent);

}  // namespace rfreg::ui
