// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing configuration files on disk.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "config/disk.h"
#include "model/text.h"

namespace fs = std::filesystem;

namespace rfreg {

namespace {

// A settings file is under a kilobyte. Anything larger than this is something else,
// and is refused whole rather than read in part.
constexpr size_t kMostBytes = size_t{1} << 20;

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// The system's reason in English, as the rest of the message: the locale's translation
// would mix two languages in one line.
std::string Reason(int err) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* text = strerrordesc_np(err)) return text;
#endif
  return std::strerror(err);
}

// What a path that is no regular file names, in words.
std::string KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a pipe";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "a special file";
  }
}

bool IsControlByte(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// A text as a message shows it: quoted, with line breaks and other control
// characters written out ("A\nB").
std::string Shown(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (IsControlByte(c)) {
      out += "\\x" + HexValueText(c, 2).value_or("");
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Why a file's bytes are not a settings file: a NUL or another control character
// than tab, LF and CR. Empty when there is none.
std::string ControlByteFault(std::string_view text) {
  size_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsControlByte(c)) {
      return "it is not a settings file (control character 0x" + HexValueText(c, 2).value_or("") +
             " on line " + DecimalText(static_cast<int64_t>(line)) + ")";
    }
    // CR LF, a lone LF and a lone CR each end one line.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  }
  return "";
}

// The file, read whole; a file beyond kMostBytes or with control characters is refused.
// Only regular files are read: a pipe or a device could hold anything, or never end.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot open " + Quoted(path) + ": " + reason;
    return false;
  };
  auto notSettings = [&](fs::file_type type) {
    return fail("it is " + KindOf(type) + ", not a settings file");
  };
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) return notSettings(status.type());
  fs::file_type type = fs::file_type::none;
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFile(path, type));
  if (!file) return errno != 0 ? fail(Reason(errno)) : notSettings(type);
  char buf[16384];
  while (text.size() <= kMostBytes) {
    const size_t got = std::fread(buf, 1, sizeof buf, file.get());
    if (got == 0) break;
    text.append(buf, got);
  }
  if (std::ferror(file.get())) {
    if (error) *error = "Cannot read " + Quoted(path) + ": " + Reason(errno);
    return false;
  }
  if (text.size() > kMostBytes) {
    return fail("it is larger than 1 MiB (1048576 bytes), too large for a settings file");
  }
  const std::string fault = ControlByteFault(text);
  if (!fault.empty()) return fail(fault);
  return true;
}

// The first text whose line cannot hold it: a line break in any text the file carries,
// or a comma in a frequency text, whose line holds two texts separated by one comma.
// Field values travel as register numbers, never as text. Empty when all fit.
std::string UnwritableText(const Panel& panel) {
  for (int id = 0; id < panel.ControlCount(); ++id) {
    const Control& c = panel.At(id);
    if (c.role == ControlRole::Field) continue;
    const size_t at = c.text.find_first_of(c.role == ControlRole::Frequency ? ",\r\n" : "\r\n");
    if (at == std::string::npos) continue;
    return "the text " + Shown(c.text) + " of " + c.name + " holds " +
           (c.text[at] == ',' ? "a comma" : "a line break") +
           ", which its line in the file cannot hold";
  }
  return "";
}

// Every CR is followed by LF and every LF follows a CR: the text reads back line for line.
bool EveryLineEndsInCrLf(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

bool WriteConfigFile(Panel& panel, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot save " + Quoted(path) + ": " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  const std::string unwritable = UnwritableText(panel);
  if (!unwritable.empty()) return fail(unwritable + "; nothing was written");
  const std::string text = ConfigFileText(panel);
  if (!EveryLineEndsInCrLf(text)) {
    return fail("a text holds a line break, which the file cannot hold; nothing was written");
  }

  using Step = ReplaceOutcome::Step;
  const ReplaceOutcome outcome = ReplaceFileDurably(path, text);
  switch (outcome.step) {
    case Step::Done:
      break;
    case Step::NotRegular:
      return fail("it is " + KindOf(outcome.kind) + ", not a regular file; it was left as it is");
    case Step::Write:
      return fail(Reason(outcome.err != 0 ? outcome.err : EIO));
    case Step::Rename: {
      const std::error_code& ec = outcome.renameError;
      return fail(ec.category() == std::system_category() ||
                          ec.category() == std::generic_category()
                      ? Reason(ec.value())
                      : ec.message());
    }
    case Step::Folder:
      return fail("the file was replaced, but its folder could not be flushed to the disk: " +
                  Reason(outcome.err != 0 ? outcome.err : EIO));
  }
  panel.MarkUnchanged();
  return true;
}

bool LoadConfigFile(Panel& panel, ConfigState& state, const std::string& path, std::string* error) {
  std::string text;
  if (!ReadSettingsFile(path, text, error)) return false;
  panel.SetLabel("caption", OpenedCaption(path));
  ApplyConfigText(panel, state, text);
  return true;
}

}  // namespace rfreg
