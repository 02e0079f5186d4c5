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
  enum class Step { Done, NotRegular, ForeignLink, Write, Rename, Folder };
  Step step = Step::Done;
  std::filesystem::file_type kind{};  // NotRegular: what stands at the path
  std::string link;                   // ForeignLink: the link not followed
  int err = 0;                        // Write, Folder: the system's error number (0: unknown)
  std::error_code renameError;        // Rename
};

// Replaces the file `path` (or creates it) with `text`: a temporary file beside it is
// written and flushed to the disk, renamed over the target keeping its permissions and,
// where the user may, its owner and group, and the folder flushed. A link is followed
// to the file it names, even one that does not exist yet, but only where
// ForeignLinkOnTheWay allows; anything but a regular file is left as it is. A failure
// leaves the target as it was and no temporary file.
ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text);

// The first link on the way from `path` to the file it names that must not be
// followed, or empty. In a shared folder (such as /tmp) anyone may plant a link to a
// file of yours; as the system's protected-symlinks rule does, such a link is
// followed only when you or the folder's owner own it. Every writer checks it, also
// those that do not replace a file whole.
std::string ForeignLinkOnTheWay(const std::string& path);

}  // namespace rfreg
