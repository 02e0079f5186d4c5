// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rfreg {

namespace {

std::filesystem::file_type TypeOf(mode_t mode) {
  using std::filesystem::file_type;
  if (S_ISREG(mode)) return file_type::regular;
  if (S_ISDIR(mode)) return file_type::directory;
  if (S_ISFIFO(mode)) return file_type::fifo;
  if (S_ISCHR(mode)) return file_type::character;
  if (S_ISBLK(mode)) return file_type::block;
  if (S_ISSOCK(mode)) return file_type::socket;
  return file_type::unknown;
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& path, std::filesystem::file_type& type) {
  // Not blocking: a pipe without a writer or a device would otherwise hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::FILE* file = nullptr;
  if (::fstat(fd, &st) == 0) {
    type = TypeOf(st.st_mode);
    if (type == std::filesystem::file_type::regular) file = ::fdopen(fd, "rb");
    if (file == nullptr && type != std::filesystem::file_type::regular) errno = 0;
  }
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
