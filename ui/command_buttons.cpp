// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_buttons.h"

#include <QPushButton>

#include "ops/command_table.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

// The caption and the object name both come from the table entry found by name. Auto-default is
// off, so Enter in a box does not press this button.
QPushButton* MakeCommandButton(std::string_view name, QWidget* parent) {
  const Command& command = CommandOfButton(name);
  auto* button = new QPushButton(Q(command.caption), parent);
  button->setObjectName(Q(command.button));
  button->setAutoDefault(false);
  return button;
}

}  // namespace rfreg::ui
