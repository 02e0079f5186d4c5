// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/platform.h"

namespace rfreg::os {

namespace {

namespace fs = std::filesystem;

// TypeOf has no case for a symbolic link, so a link seen through EntryStatusAt comes out as
// unknown, like any other type the tests miss.
fs::file_type TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISBLK(mode)) return fs::file_type::block;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  return fs::file_type::unknown;
}

// The whole st_mode is kept in mode, type bits included; users that need only the permissions mask
// it, as TakeModeAndOwner does with 07777.
FileStatus StatusFrom(const struct stat& st) {
  return {TypeOf(st.st_mode), static_cast<uint64_t>(st.st_size), static_cast<unsigned>(st.st_mode),
          static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid)};
}

// A signal that interrupts fsync leads to another try; any other failure returns false with errno
// left for the caller.
bool SyncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

OpenFile::~OpenFile() {
  Close();
}

// fd_ is cleared whatever close returns, so a second Close or the destructor never closes the same
// number again.
bool OpenFile::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}

OpenFile OpenForReading(const fs::path& path) {
  // O_NOCTTY keeps a terminal that is opened from becoming the process's controlling terminal;
  // O_CLOEXEC keeps the descriptor out of programs this one starts.
  return OpenFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

OpenFile CreateNew(const fs::path& path) {
  // With O_EXCL the open fails when any entry, a link included, is at the path; the 0666 mode is
  // narrowed by the umask, and TakeModeAndOwner can set the final permissions.
  return OpenFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

bool StatusOf(const OpenFile& file, FileStatus& status) {
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) return false;
  status = StatusFrom(st);
  return true;
}

bool StatusAt(const fs::path& path, FileStatus& status) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  status = StatusFrom(st);
  return true;
}

bool EntryStatusAt(const fs::path& path, FileStatus& status) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  status = StatusFrom(st);
  return true;
}

unsigned EffectiveUser() {
  return static_cast<unsigned>(::geteuid());
}

// Both bits are needed: /tmp with mode 01777 counts as shared, a 0777 folder without the sticky
// bit does not.
bool IsSharedFolder(const FileStatus& folder) {
  return folder.type == fs::file_type::directory && (folder.mode & S_ISVTX) != 0 &&
         (folder.mode & S_IWOTH) != 0;
}

// Only an interruption by a signal is retried; any other error gives nullopt with errno set.
std::optional<size_t> ReadSome(const OpenFile& file, char* buf, size_t size) {
  for (;;) {
    const ssize_t got = ::read(file.Fd(), buf, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

// write may take fewer bytes than asked, so the written part is dropped and the rest written
// again: 10000 bytes with a first write of 4096 leave 5904 for the next call.
bool WriteAll(const OpenFile& file, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(file.Fd(), text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

bool SyncToDisk(const OpenFile& file) {
  return SyncFd(file.Fd());
}

bool TakeModeAndOwner(const OpenFile& file, const FileStatus& from) {
  // The owner only root may give away; the group wherever the user belongs to it.
  // Either is kept where allowed, and the save goes on where not.
  if (::fchown(file.Fd(), from.owner, from.group) != 0 &&
      ::fchown(file.Fd(), static_cast<uid_t>(-1), from.group) != 0) {
    // Neither: the new file is the user's own, as any file the user creates.
  }
  // fchmod comes after fchown because a change of owner can clear the set-user-ID and set-group-ID
  // bits; only the fchmod result decides success.
  return ::fchmod(file.Fd(), from.mode & 07777) == 0;
}

bool SyncFolder(const fs::path& folder) {
  // An empty folder means the current one, which is what the parent of a bare file name gives.
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = SyncFd(fd);
  // errno is saved before close, which could change it.
  const int err = errno;
  ::close(fd);
  // EINVAL and ENOTSUP are how a file system says it cannot flush a folder.
  if (ok || err == EINVAL || err == ENOTSUP) return true;
  errno = err;
  return false;
}

// A failure to remove is ignored.
void RemoveFile(const fs::path& path) {
  ::unlink(path.c_str());
}

}  // namespace rfreg::os
