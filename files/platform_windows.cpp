// SPDX-License-Identifier: GPL-3.0-or-later
// The C runtime's file calls, which set errno as the POSIX ones do. Windows has no
// owner to hand on and no folder to flush (NTFS journals its entries).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "files/platform.h"

namespace rfreg::os {

namespace {

namespace fs = std::filesystem;

// _S_IFMT picks the type bits; anything but a regular file, folder, pipe or character device
// becomes unknown.
fs::file_type TypeOf(unsigned short mode) {
  switch (mode & _S_IFMT) {
    case _S_IFREG:
      return fs::file_type::regular;
    case _S_IFDIR:
      return fs::file_type::directory;
    case _S_IFIFO:
      return fs::file_type::fifo;
    case _S_IFCHR:
      return fs::file_type::character;
    default:
      return fs::file_type::unknown;
  }
}

FileStatus StatusFrom(const struct _stat64& st) {
  // Owner and group are always 0, the same number EffectiveUser returns, so every file counts as
  // the user's own.
  return {TypeOf(st.st_mode), static_cast<uint64_t>(st.st_size), st.st_mode, 0, 0};
}

}  // namespace

OpenFile::~OpenFile() {
  Close();
}

bool OpenFile::Close() {
  if (fd_ < 0) return true;
  const int result = ::_close(fd_);
  fd_ = -1;
  return result == 0;
}

OpenFile OpenForReading(const fs::path& path) {
  // _O_BINARY keeps the runtime from turning CR LF into LF, so the text is the file's bytes;
  // _O_NOINHERIT keeps the handle out of child processes.
  return OpenFile(::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
}

OpenFile CreateNew(const fs::path& path) {
  // _S_IREAD | _S_IWRITE leaves the new file writable; _O_EXCL makes the call fail with EEXIST
  // when the path exists.
  return OpenFile(::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE));
}

bool StatusOf(const OpenFile& file, FileStatus& status) {
  struct _stat64 st {};
  if (::_fstat64(file.Fd(), &st) != 0) return false;
  status = StatusFrom(st);
  return true;
}

bool StatusAt(const fs::path& path, FileStatus& status) {
  struct _stat64 st {};
  if (::_wstat64(path.c_str(), &st) != 0) return false;
  status = StatusFrom(st);
  return true;
}

bool EntryStatusAt(const fs::path& path, FileStatus& status) {
  // No link is told apart here: the entry's status is the same as the status of what it names.
  return StatusAt(path, status);
}

unsigned EffectiveUser() {
  // With every owner also 0, any check that compares an owner with this user matches.
  return 0;
}

// Windows has no sticky folders; its links need a right ordinary users lack.
bool IsSharedFolder(const FileStatus&) {
  return false;
}

std::optional<size_t> ReadSome(const OpenFile& file, char* buf, size_t size) {
  // _read takes an unsigned count and returns an int, so one call asks for at most INT_MAX bytes;
  // an interrupted read is not tried again here.
  const int got = ::_read(file.Fd(), buf, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
  if (got < 0) return std::nullopt;
  return static_cast<size_t>(got);
}

bool WriteAll(const OpenFile& file, std::string_view text) {
  while (!text.empty()) {
    // The same clamp applies to each write; a text longer than INT_MAX goes out in two or more
    // calls, each one dropping what was written.
    const int put = ::_write(file.Fd(), text.data(),
                             static_cast<unsigned>(std::min<size_t>(text.size(), INT_MAX)));
    if (put < 0) return false;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

bool SyncToDisk(const OpenFile& file) {
  // _commit flushes the file's buffers to the disk.
  return ::_commit(file.Fd()) == 0;
}

bool TakeModeAndOwner(const OpenFile&, const FileStatus&) {
  // Nothing is carried over, and success is reported so that the save goes on.
  return true;
}

bool SyncFolder(const fs::path&) {
  return true;
}

void RemoveFile(const fs::path& path) {
  ::_wunlink(path.c_str());
}

}  // namespace rfreg::os
