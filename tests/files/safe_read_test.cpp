// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/safe_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/files/files_fixture.h"

namespace rfreg {
namespace {

using SafeRead = ScratchFolder;

// The name appears in every refusal; 1024 bytes is the largest size allowed.
constexpr InputFileKind kSmall{"settings file", 1024};

TEST_F(SafeRead, RefusalsNameTheFileAndTheReason) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  // One byte over the limit.
  Spit(Path("large"), std::string(1025, 'x'));
  Spit(Path("binary"), "12.8,12\r\n12\n\r3\x01\r\n");
  // The length 3 is needed, since building the string from the literal alone would stop at the
  // NUL.
  Spit(Path("nul"), std::string("a\0b", 3));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {Path("missing"), "Cannot open \"" + Path("missing") + "\": No such file or directory"},
      {Path("folder"), "Cannot open \"" + Path("folder") + "\": it is a folder, not a settings file"},
      // Neither waits for a writer or reads without end.
      {Path("pipe"), "Cannot open \"" + Path("pipe") + "\": it is a pipe, not a settings file"},
      {"/dev/zero", "Cannot open \"/dev/zero\": it is a character device, not a settings file"},
      {Path("large"), "Cannot open \"" + Path("large") +
                          "\": it is larger than 1024 bytes, too large for a settings file"},
      // CR LF, a lone LF and a lone CR each end a line.
      {Path("binary"), "Cannot open \"" + Path("binary") +
                           "\": it is not a settings file (control character 0x01 on line 4)"},
      {Path("nul"), "Cannot open \"" + Path("nul") +
                        "\": it is not a settings file (control character 0x00 on line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // text starts non-empty to show that a refusal clears it.
    std::string text = "left over";
    std::string error;
    EXPECT_FALSE(ReadInputFile(c.path, kSmall, text, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(text, "");
  }
}

TEST_F(SafeRead, TextUpToTheLimitIsReadWhole) {
  // 1000 + 3 + 21 = 1024 bytes, exactly the limit; tab, CR and LF count as text, not as control
  // characters.
  const std::string text = std::string(1000, 'x') + "\t\r\n" + std::string(21, 'y');
  ASSERT_EQ(text.size(), 1024u);
  Spit(Path("exact"), text);
  std::string read;
  std::string error;
  ASSERT_TRUE(ReadInputFile(Path("exact"), kSmall, read, &error)) << error;
  EXPECT_EQ(read, text);
  // read still holds the previous text, so this shows an empty file replaces it and counts as
  // success.
  Spit(Path("empty"), "");
  ASSERT_TRUE(ReadInputFile(Path("empty"), kSmall, read, &error)) << error;
  EXPECT_EQ(read, "");
}

TEST_F(SafeRead, MebibyteLimitsAreNamedSo) {
  // One byte over a 1 MiB limit.
  Spit(Path("big"), std::string((1 << 20) + 1, 'x'));
  std::string read;
  std::string error;
  // A limit of exactly 1 << 20 bytes is named both as "1 MiB" and in bytes.
  EXPECT_FALSE(ReadInputFile(Path("big"), {"trace file", 1 << 20}, read, &error));
  EXPECT_EQ(error, "Cannot open \"" + Path("big") +
                       "\": it is larger than 1 MiB (1048576 bytes), too large for a trace file");
}

}  // namespace
}  // namespace rfreg
