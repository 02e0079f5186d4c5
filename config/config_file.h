// SPDX-License-Identifier: GPL-3.0-or-later
// Register configuration files (*.cfg): 124 lines, CR LF, the calculator texts,
// the ID code, every register value in decimal and the byte-string pages.
#pragma once

#include <string>
#include <string_view>

#include "model/decode.h"
#include "model/panel.h"

namespace rfreg {

// What loads of configuration files (and the File menu's dialogs) remember between uses.
struct ConfigState {
  FileRegisters file;          // values of the last file read, kept cell by cell
  std::string initialFolder;   // set the first time a dialog is shown
  std::string dialogFileName;  // the last chosen path, proposed by the next dialog
  std::string currentFile;     // the file last opened or saved: File > Save writes it again
};

// The 124 lines of the current settings, each ended by CR LF.
std::string ConfigFileText(const Panel& panel);

// Writes the settings to `path` through a temporary file in the same folder renamed
// over the target; the data and the folder are on the disk before it returns true.
// Refused, with nothing written: a target that exists and is no regular file (a pipe,
// a device, a socket, a folder), and a text that its line cannot hold (a line break, a
// comma in a frequency). On success ConfigDirty becomes 0; on failure nothing changes,
// the target is left as it was and `error` names the file and the reason.
[[nodiscard]] bool WriteConfigFile(Panel& panel, const std::string& path, std::string* error);

// Loads `path` as File > Open does after its dialog: frequency boxes, ID and byte
// boxes, the file arrays, row 0 of the main list, UpdateReg, the caption, ConfigDirty 0.
// A file that cannot be opened or read changes nothing and fills `error`; so does one
// that is no settings file: larger than 1 MiB, holding a NUL or another control
// character than tab, CR and LF, no regular file at all (a pipe, a device, a folder),
// or with a line that ConfigTextFault finds.
[[nodiscard]] bool LoadConfigFile(Panel& panel, ConfigState& state, const std::string& path,
                                  std::string* error);

// Why `text` is no settings file: the first line where a frequency line or a register
// value belongs and which is none ("line 12, \"#define X 1\", is no register value: a
// whole number 0 to 65535 belongs there"). Empty when every line present fits; a
// short file is fine, and the ID code and byte lines are taken as they are.
std::string ConfigTextFault(std::string_view text);

// The Open sequence over the text of a file already read: everything LoadConfigFile
// does except the caption. Lines may end in CR LF, LF or CR; only the first 124 count.
void ApplyConfigText(Panel& panel, ConfigState& state, std::string_view text);

// The caption after opening `path`: "Korvath_20210413[ a.cfg ]", the folder left out.
std::string OpenedCaption(std::string_view path);

}  // namespace rfreg
