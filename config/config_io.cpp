// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing configuration files on disk.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "files/durable_replace.h"
#include "files/safe_read.h"
#include "files/system_text.h"
#include "model/text.h"

namespace rfreg {

namespace {

// A settings file is under a kilobyte. Anything larger than this is something else,
// and is refused whole rather than read in part.
constexpr InputFileKind kSettingsFile{"settings file", uint64_t{1} << 20};

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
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
      return fail("it is " + FileKindText(outcome.kind) + ", not a regular file; it was left as it is");
    case Step::ForeignLink:
      return fail(ForeignLinkText(outcome.link) + "; nothing was written");
    case Step::Write:
      return fail(ErrorText(outcome.err != 0 ? outcome.err : EIO));
    case Step::Rename: {
      const std::error_code& ec = outcome.renameError;
      return fail(ec.category() == std::system_category() ||
                          ec.category() == std::generic_category()
                      ? ErrorText(ec.value())
                      : ec.message());
    }
    case Step::Folder:
      return fail("the file was replaced, but its folder could not be flushed to the disk: " +
                  ErrorText(outcome.err != 0 ? outcome.err : EIO));
  }
  panel.MarkUnchanged();
  return true;
}

bool LoadConfigFile(Panel& panel, ConfigState& state, const std::string& path, std::string* error) {
  std::string text;
  if (!ReadInputFile(path, kSettingsFile, text, error)) return false;
  const std::string fault = ConfigTextFault(text);
  if (!fault.empty()) {
    if (error) *error = "Cannot open " + Quoted(path) + ": it is not a settings file (" + fault + ")";
    return false;
  }
  panel.SetLabel("caption", OpenedCaption(path));
  ApplyConfigText(panel, state, text);
  return true;
}

}  // namespace rfreg
