// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open / Save as through the dialogs, File > Exit with its question,
// the About box.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

// Each test gets a freshly opened window and a temporary folder for its files, so files written in
// one test never reach another.
class MenuTest : public WindowFixture {
 protected:
  // The folder is checked before Open because every Path call builds on it, and an invalid folder
  // would make the file assertions fail for the wrong reason.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Open();
  }
  // Checking bit 15 of register 4 turns its row from 0x0620 to 0x8620, as the Save As test shows,
  // and leaves ConfigDirty at -1, the edited state that makes Exit and close ask to save.
  void ChangeAField() {
    ClickRow(1, 0, 4);
    QTest::mouseClick(Widget("Check_PLL4_15"), Qt::LeftButton);
    ASSERT_EQ(panel.ConfigDirty, -1);
  }
  QString Path(const char* name) const { return QDir(folder.path()).filePath(name); }

  QTemporaryDir folder;
};

// With no change since start-up, Exit must close without any dialog, so an empty script records
// nothing.
TEST_F(MenuTest, ExitRightAfterStartUpAsksNothing) {
  DialogScript dialogs;
  Action("mExit")->trigger();
  EXPECT_TRUE(dialogs.Seen().empty());
  EXPECT_FALSE(window->isVisible());
}

// Each case scripts the answers to the save question and, where given, to the file dialog, then
// checks whether the window closed and whether the file was written.
TEST_F(MenuTest, ExitAfterAChangeAsksToSave) {
  using Answer = DialogScript::Answer;
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    bool closed;
    bool saved;
  };
  const Case cases[] = {
      {"Cancel stays", {DialogScript::Press(QMessageBox::Cancel)}, false, false},
      {"No closes without saving", {DialogScript::Press(QMessageBox::No)}, true, false},
      {"Yes, then cancel the dialog, stays",
       {DialogScript::Press(QMessageBox::Yes), DialogScript::Cancel()},
       false,
       false},
      {"Yes, then a file, saves and closes",
       {DialogScript::Press(QMessageBox::Yes), DialogScript::ChooseFile(Path("exit.cfg"))},
       true,
       true},
  };
  // The field is changed once, before the loop; only a case that saves clears the change, so that
  // case marks it changed again for the next one.
  ChangeAField();
  for (const Case& c : cases) {
    window->show();
    // Removing the file first makes the exists check show only what this case wrote.
    QFile::remove(Path("exit.cfg"));
    DialogScript dialogs;
    for (const Answer& a : c.answers) dialogs.Then(a);
    Action("mExit")->trigger();
    ASSERT_GE(dialogs.Seen().size(), 1u) << c.what;
    const SeenDialog& question = dialogs.Seen()[0];
    EXPECT_EQ(question.text.toStdString(), "Save changes ?") << c.what;
    // Sorted, so the check does not depend on the order in which the buttons are laid out.
    QStringList buttons = question.buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "No", "Yes"})) << c.what;
    EXPECT_EQ(question.icon, QMessageBox::NoIcon);
    // Zero pending answers means each scripted answer was used; in the Yes cases this shows that
    // the file dialog really followed the question.
    EXPECT_EQ(dialogs.Pending(), 0u) << c.what;
    EXPECT_EQ(!window->isVisible(), c.closed) << c.what;
    EXPECT_EQ(QFile::exists(Path("exit.cfg")), c.saved) << c.what;
    if (c.saved) {
      // The second dialog seen is the file chooser that Yes opened, and it must be a save dialog.
      EXPECT_TRUE(dialogs.Seen()[1].save);
      panel.MarkChanged();  // the next case starts changed again
    }
  }
}

// The title bar's close button and the window manager close through the same question.
TEST_F(MenuTest, ClosingTheWindowAsksLikeExit) {
  struct Case {
    const char* what;
    bool change;
    std::vector<DialogScript::Answer> answers;
    size_t questions;
    bool closed;
  };
  // The unchanged case expects no question at all; the changed cases expect exactly one.
  const Case cases[] = {
      {"unchanged closes at once", false, {}, 0, true},
      {"Cancel stays", true, {DialogScript::Press(QMessageBox::Cancel)}, 1, false},
      {"No closes without saving", true, {DialogScript::Press(QMessageBox::No)}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->show();
    if (c.change) {
      panel.MarkChanged();
    } else {
      panel.MarkUnchanged();
    }
    DialogScript dialogs;
    for (const DialogScript::Answer& a : c.answers) dialogs.Then(a);
    window->close();
    ASSERT_EQ(dialogs.Seen().size(), c.questions);
    if (c.questions > 0) {
      EXPECT_EQ(dialogs.Seen()[0].text.toStdString(), "Save changes ?");
    }
    EXPECT_EQ(!window->isVisible(), c.closed);
  }
}

// Save As writes the start-up settings; after bit 15 is changed, Open of that file brings row 4
// back to 0x0620, unchecks the box, names the file in the caption and clears the dirty state.
TEST_F(MenuTest, SaveAsAndOpenThroughTheDialogs) {
  {
    DialogScript save;
    save.Then(DialogScript::ChooseFile(Path("settings.cfg")));
    Action("mSaveas")->trigger();
    ASSERT_EQ(save.Seen().size(), 1u);
    EXPECT_EQ(save.Seen()[0].title.toStdString(), "Save As");
    EXPECT_TRUE(save.Seen()[0].save);
    EXPECT_EQ(save.Seen()[0].nameFilters, (QStringList{"cfg Files(*.cfg)", "All Files(*.*) (*)"}));
  }
  QFile file(Path("settings.cfg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Only the opening lines are checked: comma-separated pairs, each ending in CR LF.
  EXPECT_TRUE(file.readAll().startsWith("12.8,12\r\n12.8,12\r\n433.2,432\r\n"));

  ChangeAField();
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x8620");
  DialogScript open;
  open.Then(DialogScript::ChooseFile(Path("settings.cfg")));
  Action("mOpen")->trigger();
  ASSERT_EQ(open.Seen().size(), 1u);
  EXPECT_EQ(open.Seen()[0].title.toStdString(), "Open");
  EXPECT_FALSE(open.Seen()[0].save);
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x0620");
  EXPECT_FALSE(Get<QCheckBox>("Check_PLL4_15")->isChecked());
  EXPECT_EQ(Caption(), std::string(kLabelName) + "[ settings.cfg ]");
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_FALSE(window->isWindowModified());
}

// Cancelling the file dialog must keep the edited row, the plain caption and the modified mark.
TEST_F(MenuTest, CancelledOpenChangesNothing) {
  ChangeAField();
  DialogScript open;
  open.Then(DialogScript::Cancel());
  Action("mOpen")->trigger();
  EXPECT_EQ(open.Seen().size(), 1u);
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x8620");
  EXPECT_EQ(Caption(), kLabelName);
  EXPECT_TRUE(window->isWindowModified());
}

TEST_F(MenuTest, AboutBoxShowsTheVersion) {
  DialogScript dialogs;
  dialogs.Then(DialogScript::PressOk());
  Action("mAbout")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  const SeenDialog& about = dialogs.Seen()[0];
  EXPECT_EQ(about.title.toStdString(), "About");
  EXPECT_TRUE(about.labels.contains("Korvath"));
  // The version's own text; the version shows nowhere else.
  EXPECT_TRUE(about.labels.contains("Release Version :\n2016.7.19"));
  EXPECT_TRUE(about.labels.contains("Licence: GPL-3.0-or-later"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace rfreg::uitest
