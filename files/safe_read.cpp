// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/safe_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/system_text.h"
#include "format/number_text.h"

namespace rfreg {

namespace {

std::string Hex2(unsigned n) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(n >> 4) & 0xF], kDigits[n & 0xF]};
}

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

bool IsControl(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// "1 MiB (1048576 bytes)", "300 bytes"
std::string SizeText(uint64_t bytes) {
  const uint64_t mib = uint64_t{1} << 20;
  if (bytes >= mib && bytes % mib == 0) {
    return DecimalText(bytes / mib) + " MiB (" + DecimalText(bytes) + " bytes)";
  }
  return DecimalText(bytes) + " bytes";
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ControlCharacterAt(std::string_view text) {
  uint64_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsControl(c)) return "control character 0x" + Hex2(c) + " on line " + DecimalText(line);
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  }
  return "";
}

bool ReadInputFile(const std::string& path, const InputFileKind& kind, std::string& text,
                   std::string* error) {
  text.clear();
  const std::string noun(kind.noun);
  auto fail = [&](const char* verb, const std::string& reason) {
    text.clear();
    if (error) *error = std::string(verb) + " \"" + path + "\": " + reason;
    return false;
  };
  // Not blocking: a pipe without a writer or a device would otherwise hold the open.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return fail("Cannot open", ErrorText(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail("Cannot open", ErrorText(errno));
  if (!S_ISREG(st.st_mode)) {
    return fail("Cannot open", "it is " + FileKindText(TypeOf(st.st_mode)) + ", not a " + noun);
  }
  const std::string tooLarge =
      "it is larger than " + SizeText(kind.mostBytes) + ", too large for a " + noun;
  if (static_cast<uint64_t>(st.st_size) > kind.mostBytes) return fail("Cannot open", tooLarge);
  // The size can change while it is read (a file still being written): the limit
  // counts what was read, never what the size claimed.
  char buf[16384];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("Cannot read", ErrorText(errno));
    }
    if (got == 0) break;
    if (text.size() + static_cast<size_t>(got) > kind.mostBytes) return fail("Cannot open", tooLarge);
    text.append(buf, static_cast<size_t>(got));
  }
  const std::string control = ControlCharacterAt(text);
  if (!control.empty()) return fail("Cannot open", "it is not a " + noun + " (" + control + ")");
  return true;
}

}  // namespace rfreg
