// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/durable_replace.h"

#include <cerrno>
#include <chrono>

#include "files/platform.h"

namespace rfreg {

namespace {

namespace fs = std::filesystem;

// A link in a shared folder that neither the user nor the folder's owner owns.
bool IsForeignLink(const fs::path& link) {
  os::FileStatus entry;
  os::FileStatus folder;
  const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
  if (!os::EntryStatusAt(link, entry) || !os::StatusAt(parent, folder)) return false;
  return os::IsSharedFolder(folder) && entry.owner != os::EffectiveUser() &&
         entry.owner != folder.owner;
}

// Where a chain of links ends, whether or not a file is there yet: saving through a
// link writes the file it names and keeps the link. `refused` names a link that must
// not be followed; the walk stops there.
fs::path FollowLinks(fs::path target, fs::path* refused) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
    if (IsForeignLink(target)) {
      *refused = target;
      break;
    }
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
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
      // Created new: never reuse a file someone else created meanwhile.
      file_ = os::CreateNew(path_);
      if (file_.IsOpen() || errno != EEXIST) break;
    }
    err_ = file_.IsOpen() ? 0 : errno;
  }
  ~TempFile() {
    file_.Close();
    if (!released_) os::RemoveFile(path_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const os::OpenFile& file() const { return file_; }
  int err() const { return err_; }
  const fs::path& path() const { return path_; }
  bool Close() { return file_.Close(); }
  void Release() { released_ = true; }

 private:
  fs::path path_;
  os::OpenFile file_;
  int err_ = 0;
  bool released_ = false;
};

}  // namespace

ReplaceOutcome ReplaceFileDurably(const std::string& path, std::string_view text) {
  ReplaceOutcome outcome;
  fs::path refused;
  const fs::path target = FollowLinks(fs::path(path), &refused);
  if (!refused.empty()) {
    outcome.step = ReplaceOutcome::Step::ForeignLink;
    outcome.link = refused.string();
    return outcome;
  }
  // A plain file renamed over a pipe, a device or a socket would take the place of
  // something the system relies on.
  os::FileStatus old;
  const bool replacing = os::StatusAt(target, old);
  if (replacing && old.type != fs::file_type::regular) {
    outcome.step = ReplaceOutcome::Step::NotRegular;
    outcome.kind = old.type;
    return outcome;
  }

  TempFile temp(target);
  auto failed = [&](int err) {
    outcome.step = ReplaceOutcome::Step::Write;
    outcome.err = err;
    return outcome;
  };
  if (!temp.file().IsOpen()) return failed(temp.err());
  if (replacing && !os::TakeModeAndOwner(temp.file(), old)) return failed(errno);
  if (!os::WriteAll(temp.file(), text) || !os::SyncToDisk(temp.file())) return failed(errno);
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
  if (!os::SyncFolder(target.parent_path())) {
    outcome.step = ReplaceOutcome::Step::Folder;
    outcome.err = errno;
  }
  return outcome;
}

std::string ForeignLinkOnTheWay(const std::string& path) {
  fs::path refused;
  FollowLinks(fs::path(path), &refused);
  return refused.string();
}

}  // namespace rfreg
