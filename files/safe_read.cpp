// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/safe_read.h"

#include <cerrno>
#include <filesystem>

#include "files/platform.h"
#include "files/system_text.h"
#include "format/number_text.h"

namespace rfreg {

namespace {

// Two upper-case hex digits of the low byte: 0x7F gives "7F", 9 gives "09".
std::string Hex2(unsigned n) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(n >> 4) & 0xF], kDigits[n & 0xF]};
}

bool IsControl(unsigned char c) {
  // DEL (0x7F) counts as a control character although it is above 0x20; bytes from 0x80 up pass,
  // so UTF-8 text is accepted.
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// "1 MiB (1048576 bytes)", "300 bytes"
std::string SizeText(uint64_t bytes) {
  const uint64_t mib = uint64_t{1} << 20;
  // Only exact multiples of a MiB get the MiB form: 1048576 gives "1 MiB (1048576 bytes)", 1572864
  // gives "1572864 bytes".
  if (bytes >= mib && bytes % mib == 0) {
    return DecimalText(bytes / mib) + " MiB (" + DecimalText(bytes) + " bytes)";
  }
  return DecimalText(bytes) + " bytes";
}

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
  // Every refusal clears text, so a partial read never reaches the caller.
  auto fail = [&](const char* verb, const std::string& reason) {
    text.clear();
    if (error) *error = std::string(verb) + " \"" + path + "\": " + reason;
    return false;
  };
  const os::OpenFile file = os::OpenForReading(path);
  if (!file.IsOpen()) return fail("Cannot open", ErrorText(errno));
  os::FileStatus status;
  // The status comes from the open file rather than the path, so the type checked is that of the
  // file that is read.
  if (!os::StatusOf(file, status)) return fail("Cannot open", ErrorText(errno));
  if (status.type != std::filesystem::file_type::regular) {
    return fail("Cannot open", "it is " + FileKindText(status.type) + ", not a " + noun);
  }
  const std::string tooLarge =
      "it is larger than " + SizeText(kind.mostBytes) + ", too large for a " + noun;
  // A size already over the limit is refused before any read, with the same message as a read that
  // runs over it.
  if (status.size > kind.mostBytes) return fail("Cannot open", tooLarge);
  // The size can change while it is read (a file still being written): the limit
  // counts what was read, never what the size claimed.
  char buf[16384];
  for (;;) {
    const std::optional<size_t> got = os::ReadSome(file, buf, sizeof buf);
    if (!got) return fail("Cannot read", ErrorText(errno));
    if (*got == 0) break;
    // The check comes before the append, so text never grows past mostBytes: with a limit of 1000
    // and 990 bytes read, 16 more are refused.
    if (text.size() + *got > kind.mostBytes) return fail("Cannot open", tooLarge);
    text.append(buf, *got);
  }
  // The control check runs once over the whole text, after the last read.
  const std::string control = ControlCharacterAt(text);
  if (!control.empty()) return fail("Cannot open", "it is not a " + noun + " (" + control + ")");
  return true;
}

}  // namespace rfreg
