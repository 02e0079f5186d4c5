// SPDX-License-Identifier: GPL-3.0-or-later
// The few file-system calls the C++ library lacks: opening only a regular file to read,
// and flushing a written file and its folder to the disk.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace rfreg
