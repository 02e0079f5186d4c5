// SPDX-License-Identifier: GPL-3.0-or-later
// The few file-system calls the C++ library lacks: opening a file to read without
// waiting for a pipe's writer, and flushing a written file and its folder to the disk.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace rfreg {

// As fopen(path, "rb"), except that a named pipe without a writer reads as empty
// instead of blocking the open. nullptr with errno set when it cannot be opened.
std::FILE* OpenToRead(const std::string& path);

// Puts the data of a written file on the disk; false with errno set.
[[nodiscard]] bool SyncToDisk(std::FILE* file);

// Puts a folder's entries (a file just renamed into it) on the disk; false with errno
// set. File systems that cannot sync a folder count as done.
[[nodiscard]] bool SyncFolder(const std::filesystem::path& folder);

}  // namespace rfreg
