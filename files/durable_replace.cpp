// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/durable_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

namespace rfreg {

namespace {

namespace fs = std::filesystem;

std::filesystem::file_type TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISBLK(mode)) return fs::file_type::block;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  return fs::file_type::unknown;
}

// The path a chain of links ends at, whether or not a file is there yet: saving
// through a link writes the file it names and keeps the link.
fs::path FollowLinks(fs::path target) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

bool SyncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Puts a folder's entries (a file just renamed into it) on the disk. File systems
// that cannot sync a folder count as done.
bool SyncFolder(const fs::path& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = SyncFd(fd);
  const int err = errno;
  ::close(fd);
  if (ok || err == EINVAL || err == ENOTSUP) return true;
  errno = err;
  return false;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// A new file next to the target, so that the rename stays on one file system.
// Removed again unless Release()d.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                      std::to_string(stamp) + "-" + std::to_string(attempt));
      // O_EXCL: never reuse a file someone else created meanwhile.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    err_ = fd_ < 0 ? errno : 0;
  }
  ~TempFile() {
    Close();
    if (!released_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  int err() const { return err_; }
  const fs::path& path() const { return path_; }
  bool Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }
  void Release() { released_ = true; }

 private:
  fs::path path_;
  int fd_ = -1;
  int err_ = 0;
  bool released_ = false;
};

}  // namespace

ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text) {
  ReplaceOutcome outcome;
  const fs::path target = FollowLinks(fs::path(path));
  // A plain file renamed over a pipe, a device or a socket would take the place of
  // something the system relies on.
  std::optional<struct stat> old;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      outcome.step = ReplaceOutcome::Step::NotRegular;
      outcome.kind = TypeOf(st.st_mode);
      return outcome;
    }
    old = st;
  }

  TempFile temp(target);
  auto failed = [&](int err) {
    outcome.step = ReplaceOutcome::Step::Write;
    outcome.err = err;
    return outcome;
  };
  if (temp.fd() < 0) return failed(temp.err());
  if (old) {
    // The owner only root may give away; the group wherever the user belongs to it.
    // Either is kept where allowed, and the save goes on where not.
    if (::fchown(temp.fd(), old->st_uid, old->st_gid) != 0 &&
        ::fchown(temp.fd(), static_cast<uid_t>(-1), old->st_gid) != 0) {
      // Neither: the new file is the user's own, as any file the user creates.
    }
    if (::fchmod(temp.fd(), old->st_mode & 07777) != 0) return failed(errno);
  }
  if (!WriteAll(temp.fd(), text) || !SyncFd(temp.fd())) return failed(errno);
  if (!temp.Close()) return failed(errno);
  std::error_code ec;
  fs::rename(temp.path(), target, ec);
  if (ec) {
    outcome.step = ReplaceOutcome::Step::Rename;
    outcome.renameError = ec;
    return outcome;
  }
  temp.Release();
  errno = 0;
  if (!SyncFolder(target.parent_path())) {
    outcome.step = ReplaceOutcome::Step::Folder;
    outcome.err = errno;
  }
  return outcome;
}

}  // namespace rfreg
