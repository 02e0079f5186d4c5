// SPDX-License-Identifier: GPL-3.0-or-later
// Files rfreg-cli will not write or read: a usage-or-file error (exit 2) with one line
// naming the file, and the target left as it was.
#include <sys/stat.h>
#include <unistd.h>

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

// Another user plants a link to a file of yours in a shared folder such as /tmp: every
// save refuses to follow it, naming it, and the file stays as it was. The user's own
// link there is followed as before.
TEST_F(FileRefusalCli, SavesDoNotFollowALinkAnotherUserPlantedInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another owner";
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  fs::create_directory(Path("shared"));
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  std::ofstream(Path("precious.conf"), std::ios::binary) << "precious";
  const std::string planted = Path("shared/plan.cfg");
  fs::create_symlink(Path("precious.conf"), planted);
  ASSERT_EQ(::lchown(planted.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  const std::string why = planted +
                          " is a link owned by another user in a shared folder, so it was not "
                          "followed";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"defaults", "-o", planted},
       "Cannot save \"" + planted + "\": " + why + "; nothing was written"},
      {{"set", "--defaults", "0A.ETH=5", "-o", planted},
       "Cannot save \"" + planted + "\": " + why + "; nothing was written"},
      {{"export", Path("d.cfg"), "--format", "csv", "-o", planted},
       "Cannot write \"" + planted + "\": " + why + "; nothing was written"},
      {{"read", "0E", "--sim", "--trace", planted},
       "cannot write the trace file " + planted + ": " + why},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CliOutcome r = Cli(c.args);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rfreg-cli: " + c.err + "\n");
    EXPECT_EQ(FileBytes(Path("precious.conf")), "precious");
    EXPECT_TRUE(fs::is_symlink(planted));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("shared")), {}), 1);

  ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(Cli({"defaults", "-o", planted}).code, 0);
  EXPECT_EQ(FileBytes(Path("precious.conf")), FileBytes(Path("d.cfg")));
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
