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

// In a shared folder (sticky and writable by all, as /tmp) a link is followed only
// when the user or the folder's owner owns it: another user could have planted it to
// make a save replace a file of yours. Elsewhere any link is followed.
TEST_F(DurableReplace, LinksPlantedInASharedFolderByAnotherUserAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another owner";
  constexpr uid_t kOther = 65534;  // nobody
  constexpr uid_t kFolderOwner = 4321;
  std::filesystem::create_directory(Path("shared"));
  std::filesystem::create_directory(Path("lent"));  // shared, and owned by someone else
  std::filesystem::create_directory(Path("plain"));
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(Path("lent").c_str(), 01777), 0);
  ASSERT_EQ(::chown(Path("lent").c_str(), kFolderOwner, 0), 0);
  ASSERT_EQ(::chmod(Path("plain").c_str(), 0777), 0);
  struct Case {
    const char* link;
    uid_t owner;
    const char* refused;  // the link named in the refusal; empty: followed
  };
  const Case cases[] = {
      {"shared/planted.cfg", kOther, "shared/planted.cfg"},
      {"shared/own.cfg", 0, ""},
      {"lent/folder-owner.cfg", kFolderOwner, ""},
      {"lent/planted.cfg", kOther, "lent/planted.cfg"},
      {"plain/other.cfg", kOther, ""},
      // The first link is the user's own, the one it leads to is not.
      {"shared/own-to-planted.cfg", 0, "shared/planted.cfg"},
  };
  for (const Case& c : cases) {
    const std::string target = std::string("precious-") + std::to_string(&c - cases) + ".conf";
    Spit(Path(target), "precious");
    const std::string holds =
        std::string(c.link) == "shared/own-to-planted.cfg" ? "planted.cfg" : Path(target);
    std::filesystem::create_symlink(holds, Path(c.link));
    ASSERT_EQ(::lchown(Path(c.link).c_str(), c.owner, static_cast<gid_t>(-1)), 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string target = std::string("precious-") + std::to_string(&c - cases) + ".conf";
    const ReplaceOutcome outcome = ReplaceFileDurably(Path(c.link), "new");
    const std::string refused = *c.refused ? Path(c.refused) : "";
    EXPECT_EQ(ForeignLinkOnTheWay(Path(c.link)), refused);
    if (refused.empty()) {
      EXPECT_EQ(outcome.step, Step::Done);
      EXPECT_EQ(Slurp(Path(target)), "new");
    } else {
      EXPECT_EQ(outcome.step, Step::ForeignLink);
      EXPECT_EQ(outcome.link, refused);
      EXPECT_EQ(Slurp(Path(target)), "precious");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link)));
  }
  // Nothing beside the links: no temporary file left over.
  for (const char* folder : {"shared", "lent", "plain"}) {
    for (const auto& entry : std::filesystem::directory_iterator(Path(folder))) {
      EXPECT_TRUE(entry.is_symlink()) << entry.path();
    }
  }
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
