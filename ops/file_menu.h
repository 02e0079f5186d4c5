// SPDX-License-Identifier: GPL-3.0-or-later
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

// File > Open with its dialog: true when a file was loaded; a failure is reported
// through a message box.
bool OpenConfig(Panel& panel, ConfigState& state, Host& host);
// Opens `path` without a dialog (a recent file, the file named at start), with the
// same rules and messages as File > Open.
bool OpenConfigPath(Panel& panel, ConfigState& state, Host& host, const std::string& path);
// File > Save as: true when a file was written, which the caption then names; false
// when cancelled or failed (a failure is reported through a message box).
bool SaveConfigAs(Panel& panel, ConfigState& state, Host& host);
// File > Save: the current file written again without a dialog; Save as when there
// is no current file yet.
bool SaveConfig(Panel& panel, ConfigState& state, Host& host);
// "Save changes ?" (Yes / No / Cancel): true when the caller may go on.
bool AskSaveChanges(Panel& panel, ConfigState& state, Host& host);
// File > Exit and closing the window: true when the program may end.
bool ConfirmExit(Panel& panel, ConfigState& state, Host& host);

}  // namespace rfreg
