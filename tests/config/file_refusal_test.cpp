// SPDX-License-Identifier: GPL-3.0-or-later
// What cannot be stored or read safely is refused with a message naming the file, and
// nothing changes: texts a line cannot hold, targets that are no regular file, files
// too large or holding control characters. Frequencies read from a file follow the
// box grammar.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config_fixture.h"

namespace rfreg {
namespace {

namespace fs = std::filesystem;

// Adds a line splitter and a one-string snapshot of everything a refused operation must leave
// unchanged.
class FileRefusal : public StartedPanel {
 protected:
  // This splits ConfigFileText at each CR LF. It relies on every line, the last included, ending
  // with CR LF.
  std::vector<std::string> DefaultLines() const {
    std::vector<std::string> lines;
    const std::string text = ConfigFileText(panel);
    for (size_t pos = 0; pos < text.size();) {
      const size_t end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }
  // Everything a refused load must leave as it was.
  std::string State() const {
    return ConfigFileText(panel) + panel.Label("caption") + std::to_string(panel.ConfigDirty) +
           std::to_string(state.file.FileMainReg[0x0C]);
  }
};

// A frequency line is split at its commas and any line ends at a line break, so such texts would
// read back differently. Each case edits one box, tries to overwrite old.cfg, expects a refusal,
// and then puts the box back.
TEST_F(FileRefusal, TextsTheirLineCannotHoldAreNotSaved) {
  const struct {
    const char* box;
    const char* text;
    const char* reason;
  } cases[] = {
      {"crystal_freq_0", "16,5", "the text \"16,5\" of crystal_freq_0 holds a comma"},
      {"RF_freq_1", "432\r\n", "the text \"432\\r\\n\" of RF_freq_1 holds a line break"},
      {"Text_IDcode_7", "A\nB", "the text \"A\\nB\" of Text_IDcode_7 holds a line break"},
      {"Text_PagePB12_16", "0\r", "the text \"0\\r\" of Text_PagePB12_16 holds a line break"},
  };
  Spit(Path("old.cfg"), "old contents");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const std::string kept = TextOf(c.box);
    Text(c.box, c.text);
    // The flag is taken after the edit, so the check shows the refusal itself changed nothing.
    const int dirty = panel.ConfigDirty;
    std::string error;
    EXPECT_FALSE(WriteConfigFile(panel, Path("old.cfg"), &error));
    // In the message, CR and LF in the text appear escaped as \r and \n.
    EXPECT_EQ(error, "Cannot save \"" + Path("old.cfg") + "\": " + c.reason +
                         ", which its line in the file cannot hold; nothing was written");
    EXPECT_EQ(panel.ConfigDirty, dirty);
    EXPECT_EQ(TextOf(c.box), c.text);
    // Restoring the box means the next case fails only on its own box.
    Text(c.box, kept);
  }
  EXPECT_EQ(Slurp(Path("old.cfg")), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"old.cfg"});

  // An ID code line holds a comma: it is written and read back as it was.
  Text("Text_IDcode_7", "1,");
  ASSERT_TRUE(WriteConfigFile(panel, Path("old.cfg"), nullptr));
  const std::string head = "12.8,12\r\n12.8,12\r\n433.2,432\r\n1,\r\n00\r\n";
  EXPECT_EQ(Slurp(Path("old.cfg")).substr(0, head.size()), head);
}

TEST_F(FileRefusal, TargetsThatAreNoRegularFileAreLeftAsTheyAre) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", Path("link-to-pipe"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte is kept free and address starts zeroed, so sun_path stays NUL-terminated.
  Path("socket").copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    std::string what;
    fs::file_type type;
  } cases[] = {
      {Path("pipe"), "a pipe", fs::file_type::fifo},
      {Path("link-to-pipe"), "a pipe", fs::file_type::fifo},
      {Path("socket"), "a socket", fs::file_type::socket},
      {"/dev/null", "a character device", fs::file_type::character},
  };
  Text("Text_ADC_0", "12");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(WriteConfigFile(panel, c.path, &error));
    EXPECT_EQ(error, "Cannot save \"" + c.path + "\": it is " + c.what +
                         ", not a regular file; it was left as it is");
    // The type is unchanged, so nothing, such as a renamed temporary file, took the target's
    // place.
    EXPECT_EQ(fs::status(c.path).type(), c.type);
    EXPECT_EQ(panel.ConfigDirty, -1);
  }
  ::close(sock);
  // No temporary file was left next to the special files.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link-to-pipe", "pipe", "socket"}));
}

TEST_F(FileRefusal, FilesWithControlCharactersOrTooLargeAreNotRead) {
  Text("Text_ADC_0", "12");
  state.file.FileMainReg[0x0C] = 44;
  const std::string before = State();
  const std::string sound = CrLf(DefaultLines());
  std::string nul = sound;
  nul.insert(11, 1, '\0');  // inside line 2
  std::string escape = sound;
  escape.insert(escape.size() - 2, "\x1b");  // at the end of line 124
  std::string del = sound + "\x7f";          // after the last line
  std::string lf = DefaultLines()[0] + "\n" + "\x01";
  // The padding makes the file (1 << 20) + 1 = 1048577 bytes, one over the limit. It is only
  // newlines, so size alone causes the refusal.
  std::string large = sound + std::string((size_t{1} << 20) + 1 - sound.size(), '\n');
  const struct {
    std::string name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"nul.cfg", nul, "it is not a settings file (control character 0x00 on line 2)"},
      {"escape.cfg", escape, "it is not a settings file (control character 0x1B on line 124)"},
      {"del.cfg", del, "it is not a settings file (control character 0x7F on line 125)"},
      {"lf.cfg", lf, "it is not a settings file (control character 0x01 on line 2)"},
      {"large.cfg", large,
       "it is larger than 1 MiB (1048576 bytes), too large for a settings file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(Path(c.name), c.bytes);
    std::string error;
    EXPECT_FALSE(LoadConfigFile(panel, state, Path(c.name), &error));
    EXPECT_EQ(error, "Cannot open \"" + Path(c.name) + "\": " + c.reason);
    EXPECT_EQ(State(), before);
  }
}

// Main register 0x0C is written as "\t171\t": tabs around a register value are accepted. The file
// is padded to exactly 1048576 bytes, the largest size that still opens.
TEST_F(FileRefusal, TabsAndAFileOfExactlyTheLimitStillOpen) {
  std::vector<std::string> lines = DefaultLines();
  lines[11 + 0x0C] = "\t171\t";
  std::string text = CrLf(lines);
  text += std::string((size_t{1} << 20) - text.size(), '\n');
  Spit(Path("limit.cfg"), text);
  std::string error;
  ASSERT_TRUE(LoadConfigFile(panel, state, Path("limit.cfg"), &error)) << error;
  EXPECT_EQ(panel.image.MainReg[0x0C], 171);
  EXPECT_EQ(panel.Label("caption"), std::string(kLabelName) + "[ limit.cfg ]");
}

TEST_F(FileRefusal, OnlyRegularFilesAreRead) {
  // A pipe without a writer would hold a blocking open for ever.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", Path("link-to-pipe"));
  const struct {
    std::string path;
    std::string what;
  } cases[] = {
      {Path("pipe"), "a pipe"},
      {Path("link-to-pipe"), "a pipe"},
      {"/dev/null", "a character device"},
  };
  Text("Text_ADC_0", "12");
  const std::string before = State();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(LoadConfigFile(panel, state, c.path, &error));
    EXPECT_EQ(error, "Cannot open \"" + c.path + "\": it is " + c.what + ", not a settings file");
    EXPECT_EQ(State(), before);
  }
}

// Files of other kinds open as nothing: refused at their first line that cannot be
// what the settings file has there, with nothing changed.
TEST_F(FileRefusal, ForeignFilesAreRefusedAtTheirFirstBadLine) {
  std::vector<std::string> lateWords = DefaultLines();
  lateWords[11 + 5] = "thirty-two";
  const struct {
    const char* name;
    std::string bytes;
    std::string fault;
  } cases[] = {
      {"regs.h",
       "// SPDX-License-Identifier: GPL-3.0-or-later\n#ifndef RFREG_SETTINGS_H\n"
       "#define RFREG_00 0x0020u\n",
       "line 1, \"// SPDX-License-Identifier: GPL-3.0-or-l...\", is no frequency line"},
      {"passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/bin/sh\n",
       "line 1, \"root:x:0:0:root:/root:/bin/bash\", is no frequency line"},
      {"words.txt", "Notes for the 868 MHz board\r\nuse 12.8 MHz\r\n",
       "line 1, \"Notes for the 868 MHz board\", is no frequency line"},
      {"regs.csv", "register,control,name,bits,value,text\r\n00,,,,32,\r\n",
       "line 1, \"register,control,name,bits,value,text\", is no frequency line"},
      {"late.cfg", CrLf(lateWords),
       "line 17, \"thirty-two\", is no register value: a whole number 0 to 65535 belongs "
       "there"},
  };
  // Frequency faults share this rule text, which the loop appends to them. The expected message
  // for regs.h shows a long line quoted as its first 40 characters and "...".
  const std::string frequencyRule = ": digits and points, two texts separated by a comma";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(Path(c.name), c.bytes);
    const std::string before = State();
    std::string error;
    EXPECT_FALSE(LoadConfigFile(panel, state, Path(c.name), &error));
    const std::string fault =
        c.fault.ends_with("frequency line") ? c.fault + frequencyRule : c.fault;
    EXPECT_EQ(error, "Cannot open \"" + Path(c.name) + "\": it is not a settings file (" + fault + ")");
    EXPECT_EQ(State(), before);
  }
}

// What the program writes opens again, and so do old files cut short after any line.
TEST_F(FileRefusal, WrittenAndShortFilesStillOpen) {
  const std::vector<std::string> lines = DefaultLines();
  // The cuts fall at the ends of the layout's blocks: 0 is an empty file, 3 the frequencies, 11
  // the ID code, 27 the main registers and 75 page B. 100 cuts mid-block and lines.size() is the
  // full file.
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{11}, size_t{27}, size_t{75},
                       size_t{100}, lines.size()}) {
    SCOPED_TRACE(count);
    // The cast is for iterator arithmetic with a signed offset.
    Spit(Path("short.cfg"), CrLf({lines.begin(), lines.begin() + static_cast<long>(count)}));
    std::string error;
    EXPECT_TRUE(LoadConfigFile(panel, state, Path("short.cfg"), &error)) << error;
  }
}

// A frequency line holds what the boxes can: digits and points. Anything else (a sign,
// an exponent, blanks) makes the file no settings file.
TEST_F(FileRefusal, FrequenciesFromAFileAreDigitsAndAPointOnly) {
  const struct {
    size_t line;
    const char* text;
    bool opens;
  } cases[] = {
      {2, "433.2,432", true},    {2, "433.2e1,432", false}, {2, "4.332e2,432", false},
      {2, "+433.2,432", false},  {2, "-433.2,432", false},  {2, " 433.2,432", false},
      {2, "433.2, 864", false},  {0, "\t12.8,12", false},   {0, "12..8,12", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = DefaultLines();
    lines[c.line] = c.text;
    Spit(Path("f.cfg"), CrLf(lines));
    const std::string before = State();
    std::string error;
    ASSERT_EQ(LoadConfigFile(panel, state, Path("f.cfg"), &error), c.opens) << error;
    if (c.opens) {
      // The box keeps the text as the file has it.
      const std::string first(c.text, std::string_view(c.text).find(','));
      EXPECT_EQ(TextOf(c.line == 0 ? "crystal_freq_0" : "RF_freq_0"), first);
      continue;
    }
    EXPECT_EQ(error, "Cannot open \"" + Path("f.cfg") + "\": it is not a settings file (line " +
                         std::to_string(c.line + 1) + ", \"" + c.text +
                         "\", is no frequency line: digits and points, two texts separated by a "
                         "comma)");
    EXPECT_EQ(State(), before);
  }
}

}  // namespace
}  // namespace rfreg
