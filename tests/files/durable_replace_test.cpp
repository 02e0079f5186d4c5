// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/durable_replace.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/files/files_fixture.h"

namespace rfreg {
namespace {

using DurableReplace = ScratchFolder;
using Step = ReplaceOutcome::Step;

// Saving through a link writes the file it names, even one not there yet, and keeps
// the link: relative and absolute targets, through a chain of links.
TEST_F(DurableReplace, LinksAreFollowedToTheFileTheyName) {
  std::filesystem::create_directory(Path("sub"));
  struct Case {
    const char* link;
    std::string target;  // what the link holds
    std::string file;    // the file written
  };
  const Case cases[] = {
      {"dangling.cfg", "new.cfg", Path("new.cfg")},
      {"into-sub.cfg", "sub/deep.cfg", Path("sub/deep.cfg")},
      {"absolute.cfg", Path("abs.cfg"), Path("abs.cfg")},
      {"chain.cfg", "dangling.cfg", Path("new.cfg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::filesystem::create_symlink(c.target, Path(c.link));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string text = std::string("through ") + c.link;
    EXPECT_EQ(ReplaceFileDurably(Path(c.link), text).step, Step::Done);
    EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link)));
    EXPECT_EQ(Slurp(c.file), text);
  }
}

TEST_F(DurableReplace, OwnerGroupAndPermissionsOfTheReplacedFileStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  Spit(Path("shared.cfg"), "old");
  ASSERT_EQ(::chown(Path("shared.cfg").c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(Path("shared.cfg").c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFileDurably(Path("shared.cfg"), "new").step, Step::Done);
  struct stat st {};
  ASSERT_EQ(::stat(Path("shared.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(Path("shared.cfg")), "new");
}

// A write that fails half-way (here: the file size limit) leaves the old file and no
// temporary file beside it.
TEST_F(DurableReplace, FailedWriteLeavesTheOldFileAndNoTemporary) {
  Spit(Path("plan.cfg"), "old");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 16;
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const ReplaceOutcome outcome = ReplaceFileDurably(Path("plan.cfg"), std::string(64, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, handler);
  EXPECT_EQ(outcome.step, Step::Write);
  EXPECT_EQ(outcome.err, EFBIG);
  EXPECT_EQ(Slurp(Path("plan.cfg")), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DurableReplace, AnythingButARegularFileIsLeftAsItIs) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink("pipe", Path("to-pipe"));
  for (const char* name : {"pipe", "folder", "to-pipe"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReplaceFileDurably(Path(name), "x").step, Step::NotRegular);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("to-pipe")));
  EXPECT_EQ(EntryCount(), 3u);
}

}  // namespace
}  // namespace rfreg
