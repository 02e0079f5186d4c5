// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the programs read a file they are given (settings, FIFO data, traces):
// a regular file only, never waiting on a pipe or a device, up to a size limit, and
// text only. Anything else is refused whole, with a message naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rfreg {

// What a kind of input file is called in messages, and the most bytes it may have.
struct InputFileKind {
  std::string_view noun;  // "settings file"
  uint64_t mostBytes;
};

// Reads all of `path` into `text`. False, with `text` empty and `error` naming the
// file and the reason, when it cannot be opened or read, is no regular file (a folder,
// a pipe, a device), is larger than `kind.mostBytes`, or holds a NUL or another
// control character than tab, LF and CR:
//   Cannot open "P": No such file or directory
//   Cannot open "P": it is a pipe, not a settings file
//   Cannot open "P": it is larger than 1 MiB (1048576 bytes), too large for a settings file
//   Cannot open "P": it is not a settings file (control character 0x00 on line 1)
//   Cannot read "P": Input/output error
[[nodiscard]] bool ReadInputFile(const std::string& path, const InputFileKind& kind,
                                 std::string& text, std::string* error);

// The first control character (other than tab, LF, CR) of `text` as "control character
// 0x00 on line 1"; empty when there is none. Lines end at CR LF, LF or a lone CR.
std::string ControlCharacterAt(std::string_view text);

}  // namespace rfreg
