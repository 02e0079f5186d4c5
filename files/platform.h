// SPDX-License-Identifier: GPL-3.0-or-later
// What reading and replacing files asks of the operating system, and nothing more:
// platform_posix.cpp and platform_windows.cpp hold the only system calls of files/.
// Failures give the system's error number (errno), for ErrorText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace rfreg::os {

// An open file, closed when it goes out of scope.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] int Fd() const { return fd_; }
  // Closes it now: false (errno set) when the system reports a late write error.
  bool Close();

 private:
  int fd_ = -1;
};

// What stands at a path, or what an open file is.
struct FileStatus {
  std::filesystem::file_type type = std::filesystem::file_type::unknown;
  uint64_t size = 0;
  // Permissions, owner and group, for a file that takes the place of this one.
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned group = 0;
};

// Opens `path` for reading without waiting: a pipe without a writer or a device would
// otherwise hold the open. Not open on failure.
OpenFile OpenForReading(const std::filesystem::path& path);
// Creates `path` for writing; never opens what is there already (errno EEXIST).
OpenFile CreateNew(const std::filesystem::path& path);
bool StatusOf(const OpenFile& file, FileStatus& status);
// What the path names (a link followed); false when nothing is there.
bool StatusAt(const std::filesystem::path& path, FileStatus& status);
// The entry itself: a link is not followed.
bool EntryStatusAt(const std::filesystem::path& path, FileStatus& status);
// The user whose rights the program uses, as owners are counted in FileStatus.
unsigned EffectiveUser();
// A folder anyone may add entries to but only their owners may remove them from,
// such as /tmp: sticky and writable by all.
bool IsSharedFolder(const FileStatus& folder);

// Up to `size` bytes; 0 at the end of the file, none on an error. Interrupted reads
// are tried again.
std::optional<size_t> ReadSome(const OpenFile& file, char* buf, size_t size);
bool WriteAll(const OpenFile& file, std::string_view text);
// Puts what was written on the disk.
bool SyncToDisk(const OpenFile& file);
// Permissions of `from`, and its owner and group where the user may give them.
bool TakeModeAndOwner(const OpenFile& file, const FileStatus& from);
// Puts a folder's entries (a file just renamed into it) on the disk; file systems
// that cannot count as done.
bool SyncFolder(const std::filesystem::path& folder);
void RemoveFile(const std::filesystem::path& path);

}  // namespace rfreg::os
