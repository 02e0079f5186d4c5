// SPDX-License-Identifier: GPL-3.0-or-later
// Files rfreg-cli will not write or read: a usage-or-file error (exit 2) with one line
// naming the file, and the target left as it was.
#include <sys/stat.h>

#include "tests/cli/cli_run.h"

namespace rfreg::testing {
namespace {

namespace fs = std::filesystem;

using FileRefusalCli = CliFolder;

TEST_F(FileRefusalCli, SavesOverWhatIsNoRegularFileAreRefused) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    std::string target;
    std::string what;
    fs::file_type type;
  } cases[] = {
      {{"defaults", "-o", Path("pipe")}, Path("pipe"), "a pipe", fs::file_type::fifo},
      {{"set", "--defaults", "Text_SDR=3", "-o", "/dev/null"},
       "/dev/null",
       "a character device",
       fs::file_type::character},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const CliOutcome r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "rfreg-cli: Cannot save \"" + c.target + "\": it is " + c.what +
                         ", not a regular file; it was left as it is\n");
    EXPECT_EQ(fs::status(c.target).type(), c.type);
  }
}

TEST_F(FileRefusalCli, FilesThatAreNoSettingsFileAreNotRead) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  std::string binary = FileBytes(Path("d.cfg"));
  binary[38] = '\0';  // the second digit of line 6
  std::ofstream(Path("binary.cfg"), std::ios::binary) << binary;
  std::ofstream(Path("large.cfg"), std::ios::binary)
      << FileBytes(Path("d.cfg")) << std::string(size_t{1} << 20, '\n');
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {Path("binary.cfg"), "it is not a settings file (control character 0x00 on line 6)"},
      {Path("large.cfg"), "it is larger than 1 MiB (1048576 bytes), too large for a settings file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CliOutcome r = Cli({"show", c.file});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rfreg-cli: Cannot open \"" + c.file + "\": " + c.reason + "\n");
  }
}

// Every file rfreg-cli reads, as a device, a named pipe and a 2 MiB file: refused at
// once (nothing waits for a writer or reads without end), naming the file, and nothing
// goes to the board.
TEST_F(FileRefusalCli, EveryInputFileKindRefusesDevicesPipesAndHugeFiles) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  std::ofstream(Path("big"), std::ios::binary) << std::string(size_t{2} << 20, '1');
  const struct {
    const char* noun;
    std::vector<std::string> before;  // the words before FILE
  } kinds[] = {
      {"settings file", {"load-all", "--sim", "--config"}},
      {"FIFO data file", {"fifo-write", "--sim"}},
      {"trace file", {"decode-trace"}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.noun);
    const std::pair<std::string, std::string> files[] = {
        {"/dev/zero", "it is a character device, not a " + std::string(k.noun)},
        {Path("pipe"), "it is a pipe, not a " + std::string(k.noun)},
        {Path("big"), std::string(k.noun) == "trace file"
                          ? ""
                          : "it is larger than 1 MiB (1048576 bytes), too large for a " +
                                std::string(k.noun)},
    };
    for (const auto& [file, reason] : files) {
      SCOPED_TRACE(file);
      std::vector<std::string> args = k.before;
      args.push_back(file);
      const CliOutcome r = Cli(args);
      EXPECT_NE(r.code, 0);
      const std::string message = reason.empty()
                                      ? file + ": line 1 is not a trace line"
                                      : "Cannot open \"" + file + "\": " + reason;
      EXPECT_NE(r.err.find("rfreg-cli: " + message + "\n"), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("written"), std::string::npos) << r.out;
    }
  }
}

// A file of another kind is no settings file: nothing reaches the board.
TEST_F(FileRefusalCli, ForeignFileLoadsNothingOntoTheBoard) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  ASSERT_EQ(Cli({"export", Path("d.cfg"), "--format", "c", "-o", Path("regs")}).code, 0);
  const CliOutcome r = Cli({"load-all", "--sim", "--config", Path("regs")});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rfreg-cli: Cannot open \"" + Path("regs") +
                       "\": it is not a settings file (line 1, \"/* Register settings of the RF "
                       "transceiv...\", is no frequency line: digits and points, two texts "
                       "separated by a comma)\n");
}

}  // namespace
}  // namespace rfreg::testing
