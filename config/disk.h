// SPDX-License-Identifier: GPL-3.0-or-later
// The few file-system calls the C++ library lacks: opening only a regular file to read,
// and flushing a written file and its folder to the disk.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace rfreg {

// Opens `path` to read when it is a regular file, never waiting on a pipe or a device
// that took its place. nullptr with errno set when it cannot be opened; nullptr with
// errno 0 and `type` set when it is something else than a regular file.
std::FILE* OpenRegularFile(const std::string& path, std::filesystem::file_type& type);

// Puts the data of a written file on the disk; false with errno set.
[[nodiscard]] bool SyncToDisk(std::FILE* file);

// Puts a folder's entries (a file just renamed into it) on the disk; false with errno
// set. File systems that cannot sync a folder count as done.
[[nodiscard]] bool SyncFolder(const std::filesystem::path& folder);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// How a durable replace ended; the callers put it into words of their own.
struct ReplaceOutcome {
  enum class Step { Done, NotRegular, Write, Rename, Folder };
  Step step = Step::Done;
  std::filesystem::file_type kind{};  // NotRegular: what stands at the path
  int err = 0;                        // Write, Folder: the system's error number (0: unknown)
  std::error_code renameError;        // Rename
};

// Replaces the file `path` (or creates it) with `text`: a temporary file beside it is
// written and flushed to the disk, renamed over the target keeping its permissions, and
// the folder flushed, so that a crash leaves the old file or the new one, never a part.
// A link is followed to the file it names; anything but a regular file is left as it is.
ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text);

}  // namespace rfreg
