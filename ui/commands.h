// The window's command buttons: object name, caption and the operation each runs.
// The frames and tabs place them by name; the window connects them from this table.
#pragma once

#include <span>
#include <string_view>

class QPushButton;
class QWidget;

namespace rfreg {
class Operations;
}

namespace rfreg::ui {

struct CommandButton {
  std::string_view name;     // "Cmd_Strobe_2"
  std::string_view caption;  // "Standby"
  void (*run)(Operations&);  // nullptr: the window runs it itself (Auto Scan)
};

std::span<const CommandButton> CommandButtons();

// A button named and captioned from the table; nullptr for an unknown name.
QPushButton* MakeCommandButton(std::string_view name, QWidget* parent);

}  // namespace rfreg::ui
