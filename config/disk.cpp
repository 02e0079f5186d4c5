// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace rfreg {

namespace {

// Maps a stat mode to the std::filesystem file type, so a caller can name what stands at a path (a
// pipe, a device, a socket, a folder); any mode none of these tests match is unknown.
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
    // When the path holds something other than a regular file, errno is cleared: the caller then
    // tells "something else stands here" (errno 0, `type` set) from a failed open or fdopen (errno
    // set).
    if (file == nullptr && type != std::filesystem::file_type::regular) errno = 0;
  }
  // The descriptor is closed on each path that returns no FILE, and errno is saved around close so
  // the caller sees the first error rather than close's.
  if (file == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}

bool SyncToDisk(std::FILE* file) {
  // fflush only moves the stdio buffer to the kernel; fsync then puts it on the disk, and is
  // retried when a signal interrupts it.
  if (std::fflush(file) != 0) return false;
  while (::fsync(::fileno(file)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  // A target without a folder part has an empty parent path; it is synced as the current folder.
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  int result = 0;
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  const int err = errno;
  ::close(fd);
  // EINVAL and ENOTSUP are what file systems that cannot sync a folder report; they count as done,
  // as the header promises.
  if (result == 0 || err == EINVAL || err == ENOTSUP) return true;
  errno = err;
  return false;
}

namespace {

namespace fs = std::filesystem;

// A new file next to the target, so that the rename stays on one file system.
std::unique_ptr<std::FILE, FileCloser> CreateTemp(const fs::path& target, fs::path& temp,
                                                  int& err) {
  // The name joins the clock stamp and the attempt number: target "a.cfg" with stamp 123 gives
  // ".a.cfg.tmp123-0", then ".a.cfg.tmp123-1" when that one exists.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                   std::to_string(stamp) + "-" + std::to_string(attempt));
    errno = 0;
    // "x": never reuse a file someone else created meanwhile.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.string().c_str(), "wbx"));
    // Only EEXIST moves on to the next name; a success or any other error ends the loop with errno
    // in `err`. After 100 taken names EEXIST is reported.
    if (file || errno != EEXIST) {
      err = errno;
      return file;
    }
  }
  err = EEXIST;
  return nullptr;
}

}  // namespace

ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text) {
  ReplaceOutcome outcome;
  fs::path target(path);
  std::error_code ec;
  // A link is resolved so that the rename replaces the file it names rather than the link; if
  // resolving fails, the link's own path is used.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real;
  }
  // A plain file renamed over a pipe, a device or a socket would take the place of
  // something the system relies on.
  const fs::file_status old = fs::status(target, ec);
  if (!ec && fs::exists(old) && !fs::is_regular_file(old)) {
    outcome.step = ReplaceOutcome::Step::NotRegular;
    outcome.kind = old.type();
    return outcome;
  }

  fs::path temp;
  int err = 0;
  std::unique_ptr<std::FILE, FileCloser> file = CreateTemp(target, temp, err);
  if (!file) {
    outcome.step = ReplaceOutcome::Step::Write;
    outcome.err = err;
    return outcome;
  }
  errno = 0;
  // Both the whole write and the sync must succeed; errno is captured before fclose can change it.
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && SyncToDisk(file.get());
  err = errno;
  // release hands the FILE to fclose alone, so the closer cannot close it a second time; a failed
  // close counts as a failed write.
  const bool closed = std::fclose(file.release()) == 0;
  if (!closed && err == 0) err = errno;
  if (!written || !closed) {
    // The partly written temporary file is removed so no stray file stays beside the target.
    fs::remove(temp, ec);
    outcome.step = ReplaceOutcome::Step::Write;
    outcome.err = err;
    return outcome;
  }
  // The new file takes the old file's permissions; a failure here does not stop the replace, since
  // rename resets `ec`.
  if (fs::is_regular_file(old)) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    outcome.step = ReplaceOutcome::Step::Rename;
    outcome.renameError = ec;
    return outcome;
  }
  errno = 0;
  // By now the file is replaced; a failed folder sync is reported as Folder, but the new content
  // stays in place.
  if (!SyncFolder(target.parent_path())) {
    outcome.step = ReplaceOutcome::Step::Folder;
    outcome.err = errno;
  }
  return outcome;
}

}  // namespace rfreg
