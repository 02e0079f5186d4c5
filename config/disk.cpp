// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rfreg {

std::FILE* OpenToRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  // Reads block again: a pipe with a writer is read to its end.
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* file = nullptr;
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}

bool SyncToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  while (::fsync(::fileno(file)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  int result = 0;
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  const int err = errno;
  ::close(fd);
  if (result == 0 || err == EINVAL || err == ENOTSUP) return true;
  errno = err;
  return false;
}

}  // namespace rfreg
