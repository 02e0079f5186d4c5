// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the programs write a file: a temporary file beside the target, flushed
// to the disk and renamed over it, so that a crash leaves the old file or the new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace rfreg {

// How a durable replace ended; the callers put it into words of their own.
struct ReplaceOutcome {
  enum class Step { Done, NotRegular, Write, Rename, Folder };
  Step step = Step::Done;
  std::filesystem::file_type kind{};  // NotRegular: what stands at the path
  int err = 0;                        // Write, Folder: the system's error number (0: unknown)
  std::error_code renameError;        // Rename
};

// Replaces the file `path` (or creates it) with `text`: a temporary file beside it is
// written and flushed to the disk, renamed over the target keeping its permissions and,
// where the user may, its owner and group, and the folder flushed. A link is followed
// to the file it names, even one that does not exist yet; anything but a regular file
// is left as it is. A failure leaves the target as it was and no temporary file.
ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text);

}  // namespace rfreg
