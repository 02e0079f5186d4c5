// The File menu over the Host's dialogs: Open, Save as and the question before the
// program ends ("Save changes ?"). The file format and the disk are config/'s.
#pragma once

#include <string>

#include "config/config_file.h"
#include "model/host.h"
#include "model/panel.h"

namespace rfreg {

inline constexpr char kConfigFilter[] = "cfg Files(*.cfg)|*.cfg|All Files(*.*)|*.*";

// The folder the file dialogs first propose: the one the program was started from.
std::string ProgramFolder();

// File > Open with its dialog; a failure is reported through a message box.
void OpenConfig(Panel& panel, ConfigState& state, Host& host);
// File > Save as: true when a file was written; false when cancelled or failed
// (a failure is reported through a message box).
bool SaveConfigAs(Panel& panel, ConfigState& state, Host& host);
// "Save changes ?" (Yes / No / Cancel): true when the caller may go on.
bool AskSaveChanges(Panel& panel, ConfigState& state, Host& host);
// File > Exit and closing the window: true when the program may end.
bool ConfirmExit(Panel& panel, ConfigState& state, Host& host);

}  // namespace rfreg
