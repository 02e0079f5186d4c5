// Reading and writing configuration files on disk.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "config/config_file.h"

namespace fs = std::filesystem;

namespace rfreg {

namespace {

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string Reason(int err) {
  return std::strerror(err);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Enough of the file for its 124 lines: reading stops after 248 line-end characters,
// which covers 124 lines however they end, or after 1 MiB, far more than any settings
// file holds, so that a huge file or an endless device cannot exhaust memory.
bool ReadHead(const std::string& path, std::string& text, std::string* error) {
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (error) *error = "Cannot open " + Quoted(path) + ": " + Reason(errno);
    return false;
  }
  constexpr size_t kLineEnds = 248;
  constexpr size_t kMostBytes = size_t{1} << 20;
  size_t lineEnds = 0;
  char buf[16384];
  while (lineEnds < kLineEnds && text.size() < kMostBytes) {
    const size_t got = std::fread(buf, 1, sizeof buf, file.get());
    if (got == 0) break;
    for (size_t i = 0; i < got && lineEnds < kLineEnds; ++i) {
      if (buf[i] == '\r' || buf[i] == '\n') ++lineEnds;
    }
    text.append(buf, got);
  }
  if (std::ferror(file.get())) {
    if (error) *error = "Cannot read " + Quoted(path) + ": " + Reason(errno);
    return false;
  }
  return true;
}

// A new file next to the target, so that the rename stays on one file system.
std::unique_ptr<std::FILE, FileCloser> CreateTemp(const fs::path& target, fs::path& temp,
                                                  int& err) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                   std::to_string(stamp) + "-" + std::to_string(attempt));
    errno = 0;
    // "x": never reuse a file someone else created meanwhile.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.string().c_str(), "wbx"));
    if (file || errno != EEXIST) {
      err = errno;
      return file;
    }
  }
  err = EEXIST;
  return nullptr;
}

}  // namespace

bool WriteConfigFile(Panel& panel, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot save " + Quoted(path) + ": " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  fs::path target(path);
  std::error_code ec;
  // Saving through a link replaces the file it names, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real;
  }

  const std::string text = ConfigFileText(panel);
  fs::path temp;
  int err = 0;
  std::unique_ptr<std::FILE, FileCloser> file = CreateTemp(target, temp, err);
  if (!file) return fail(Reason(err));
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                       std::fflush(file.get()) == 0;
  err = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (!closed && err == 0) err = errno;
  if (!written || !closed) {
    fs::remove(temp, ec);
    return fail(Reason(err != 0 ? err : EIO));
  }
  // A replaced file keeps its permissions.
  const fs::file_status old = fs::status(target, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return fail(ec.message());
  }
  panel.MarkUnchanged();
  return true;
}

bool LoadConfigFile(Panel& panel, ConfigState& state, const std::string& path, std::string* error) {
  std::string text;
  if (!ReadHead(path, text, error)) return false;
  panel.SetLabel("caption", OpenedCaption(path));
  ApplyConfigText(panel, state, text);
  return true;
}

}  // namespace rfreg
