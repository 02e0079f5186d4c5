// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <string>
#include <vector>

#include "config_fixture.h"

namespace rfreg {
namespace {

using Faults = StartedPanel;

// An unsaved edit and a marker value 44 in the stored file registers are set first. The failed
// load must leave the file text, caption, dirty flag and stored registers as they were.
TEST_F(Faults, MissingFileChangesNothing) {
  Text("Text_ADC_0", "12");  // unsaved edit: dirty, and different from any file
  const std::string before = ConfigFileText(panel);
  state.file.FileMainReg[0x0C] = 44;
  std::string error;
  EXPECT_FALSE(LoadConfigFile(panel, state, Path("gone.cfg"), &error));
  EXPECT_EQ(error, "Cannot open \"" + Path("gone.cfg") + "\": No such file or directory");
  EXPECT_EQ(ConfigFileText(panel), before);
  EXPECT_EQ(panel.Label("caption"), "Korvath_20210413");
  // The edit put ConfigDirty at -1, and the failed load keeps that value.
  EXPECT_EQ(panel.ConfigDirty, -1);
  EXPECT_EQ(state.file.FileMainReg[0x0C], 44);
}

TEST_F(Faults, FolderInsteadOfFileChangesNothing) {
  std::filesystem::create_directory(Path("folder.cfg"));
  const std::string before = ConfigFileText(panel);
  std::string error;
  EXPECT_FALSE(LoadConfigFile(panel, state, Path("folder.cfg"), &error));
  EXPECT_EQ(error, "Cannot open \"" + Path("folder.cfg") + "\": it is a folder, not a settings file");
  EXPECT_EQ(ConfigFileText(panel), before);
  EXPECT_EQ(panel.Label("caption"), "Korvath_20210413");
}

// Each case fails at a different point: a folder path that runs through a regular file, a folder
// that does not exist, a target that is itself a folder, and an empty name.
TEST_F(Faults, FailedSaveKeepsTheTargetAndTheDirtyFlag) {
  Spit(Path("plain"), "not a folder");
  std::filesystem::create_directory(Path("taken"));
  Spit(Path("taken/inside.txt"), "x");
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {Path("plain/a.cfg"), "Not a directory"},
      {Path("missing/a.cfg"), "No such file or directory"},
      {Path("taken"), "it is a folder, not a regular file; it was left as it is"},
      {"", "no file name given"},
  };
  // A read-only folder stops writes only for an ordinary user; root writes anyway.
  if (geteuid() != 0) {
    std::filesystem::create_directory(Path("locked"));
    Spit(Path("locked/old.cfg"), "old contents");
    // Owner read and search only: old.cfg can be read but nothing in the folder can be created or
    // replaced. Full rights come back at 173 for the check and the cleanup.
    std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    cases.push_back({Path("locked/old.cfg"), "Permission denied"});
  }
  Text("Text_ADC_0", "12");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(WriteConfigFile(panel, c.path, &error));
    EXPECT_EQ(error, "Cannot save \"" + c.path + "\": " + c.reason);
    // A failed save must not mark the settings as saved.
    EXPECT_EQ(panel.ConfigDirty, -1);
  }
  EXPECT_EQ(Slurp(Path("plain")), "not a folder");
  EXPECT_EQ(Slurp(Path("taken/inside.txt")), "x");
  if (geteuid() != 0) {
    EXPECT_EQ(Slurp(Path("locked/old.cfg")), "old contents");
    std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_all);
    // Exactly one entry, old.cfg, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("locked")), {}), 1);
  }
  // Only the two entries the test made exist, so no a.cfg, no missing folder and no temporary file
  // were created.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"plain", "taken"}));
}

TEST_F(Faults, SaveReplacesAnExistingFileWithoutLeftovers) {
  Spit(Path("old.cfg"), std::string(5000, 'x'));
  // An unusual mode is set so the test can check that replacing the file keeps the target's
  // permissions.
  std::filesystem::permissions(Path("old.cfg"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_read);
  Text("Text_ADC_0", "12");
  std::string error;
  ASSERT_TRUE(WriteConfigFile(panel, Path("old.cfg"), &error)) << error;
  EXPECT_EQ(Slurp(Path("old.cfg")), ConfigFileText(panel));
  // A successful save sets ConfigDirty to 0.
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_EQ(std::filesystem::status(Path("old.cfg")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
  // A name typed without extension is used exactly.
  ASSERT_TRUE(WriteConfigFile(panel, Path("noext"), &error)) << error;
  EXPECT_EQ(Entries(), (std::vector<std::string>{"noext", "old.cfg"}));
}

// The write goes to the file the link names, and the link itself stays a link.
TEST_F(Faults, SavingThroughALinkReplacesTheFileItNames) {
  Spit(Path("real.cfg"), "old");
  std::filesystem::create_symlink("real.cfg", Path("link.cfg"));
  ASSERT_TRUE(WriteConfigFile(panel, Path("link.cfg"), nullptr));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.cfg")));
  EXPECT_EQ(Slurp(Path("real.cfg")), ConfigFileText(panel));
}

}  // namespace
}  // namespace rfreg
