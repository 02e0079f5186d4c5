// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "export/exports.h"
#include "model/text.h"

namespace fs = std::filesystem;

namespace rfreg {
namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

// A new file next to the target, so the rename stays on one file system; O_EXCL never
// reuses a file that someone else created meanwhile.
int CreateTemp(const fs::path& target, fs::path& temp) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target.parent_path() / ("." + target.filename().string() + ".tmp" + DecimalText(stamp) +
                                   "-" + DecimalText(attempt));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot write \"" + path + "\": " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  fs::path target(path);
  std::error_code ec;
  // Writing through a link replaces the file it names, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real;
  }
  const fs::file_status old = fs::status(target, ec);
  const bool exists = !ec && fs::exists(old);
  if (exists && !fs::is_regular_file(old)) return fail("not a regular file");

  fs::path temp;
  const int fd = CreateTemp(target, temp);
  if (fd < 0) return fail(Reason(errno));
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int writeErr = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    const int err = !written ? writeErr : errno;
    fs::remove(temp, ec);
    return fail(Reason(err != 0 ? err : EIO));
  }
  // A replaced file keeps its permissions.
  if (exists) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return fail(ec.message());
  }
  // The rename itself reaches the disk with its folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace rfreg
