// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a desktop program: resizing, Save, recent files, undo and redo from
// the Edit menu, the field search, the log's menu.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "config/config_file.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/command_tabs.h"
#include "ui/field_search_box.h"
#include "ui/recent_files.h"
#include "ui/register_frames.h"
#include "ui/register_lists.h"

namespace rfreg::uitest {
namespace {

// Drives the main window the way a desktop user would and checks what it leaves behind: block
// sizes, saved files, the caption, the recent-file list, undo and redo state, search focus and
// remembered settings. Each test gets a fresh QTemporaryDir, checked in SetUp before Open builds
// the window, so every file named through Path lands inside it and goes away with it. File dialogs
// are answered by a DialogScript made before the action is triggered; SaveAs wraps that for one
// path. Written files are read back with Slurp and compared with ConfigFileText(panel), and
// captions with kLabelName followed by "[ name ]".
class DesktopTest : public WindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Open();
  }
  // Joins name onto the temporary folder; the name may hold a subfolder, as "shared/plan.cfg" does
  // further down.
  QString Path(const char* name) const { return QDir(folder.path()).filePath(name); }
  std::string Slurp(const QString& path) const {
    QFile file(path);
    // A missing or unreadable file reads as an empty string, so checks that a file was not created
    // use QFile::exists instead of Slurp.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }
  void SaveAs(const QString& path) {
    // The script has to exist before the trigger, because the Save As dialog runs its own event
    // loop inside trigger() and only the script's timer can answer it there.
    DialogScript dialogs;
    dialogs.Then(DialogScript::ChooseFile(path));
    Action("mSaveas")->trigger();
    // No answers left proves a dialog really appeared and took the path; a Save as that skipped
    // the dialog would fail here.
    ASSERT_EQ(dialogs.Pending(), 0u);
  }
  // A real mouse click, so the box must already be visible; tests first call ClickRow to bring its
  // frame to the front.
  void ToggleCheck(const QString& name) { QTest::mouseClick(Widget(name), Qt::LeftButton); }

  QTemporaryDir folder;
};

// The four blocks of the window: lists, frames, log, commands.
std::vector<QWidget*> Blocks(ui::MainWindow& w) {
  return {&w.lists(), w.findChild<QScrollArea*>("Scroll_Frames"),
          w.findChild<QGroupBox*>("Frame_Status"), &w.commandTabs()};
}

TEST_F(DesktopTest, GrowsWithTheWindowAndFitsASmallScreen) {
  const QSize least = window->minimumSizeHint();
  // A 1366x768 screen less a title bar and a panel.
  EXPECT_LE(least.width(), 1366);
  // 708 is 768 less 60 pixels left for the title bar and the panel.
  EXPECT_LE(least.height(), 708);

  window->resize(least);
  QApplication::processEvents();
  const std::vector<QWidget*> blocks = Blocks(*window);
  // Each pair is checked once because b starts after a, so four blocks give six overlap checks;
  // the indexes are streamed to name the failing blocks.
  for (size_t a = 0; a < blocks.size(); ++a) {
    EXPECT_GE(blocks[a]->width(), blocks[a]->minimumSizeHint().width()) << a;
    EXPECT_GE(blocks[a]->height(), blocks[a]->minimumSizeHint().height()) << a;
    for (size_t b = a + 1; b < blocks.size(); ++b) {
      EXPECT_FALSE(blocks[a]->geometry().intersects(blocks[b]->geometry())) << a << " " << b;
    }
  }
  const QSize framesBefore = window->frames().size();
  auto* log = Get<QPlainTextEdit>("Text_list");
  const QSize logBefore = log->size();
  // The 400 by 300 extra pixels must be shared out: the frames grow both ways and the log at least
  // in height.
  window->resize(least + QSize(400, 300));
  QApplication::processEvents();
  EXPECT_GT(window->frames().width(), framesBefore.width());
  EXPECT_GT(window->frames().height(), framesBefore.height());
  EXPECT_GT(log->height(), logBefore.height());
}

TEST_F(DesktopTest, SaveWritesTheCurrentFileAgainWithoutAsking) {
  SaveAs(Path("plan.cfg"));
  ClickRow(1, 0, 4);
  ToggleCheck("Check_PLL4_15");
  EXPECT_TRUE(window->isWindowModified());
  // A script with no answers still records and rejects any dialog, so an empty Seen() proves that
  // Save asked nothing.
  DialogScript none;
  Action("mSave")->trigger();
  EXPECT_TRUE(none.Seen().empty());
  // The bytes on disk equal the text the current settings serialize to, including the toggled bit.
  EXPECT_EQ(Slurp(Path("plan.cfg")), ConfigFileText(panel));
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(Caption(), std::string(kLabelName) + "[ plan.cfg ]");
}

// The caption names the file that Save writes: after Open, after Save as, and after
// Save as of a name typed without extension, which gets the chosen filter's.
TEST_F(DesktopTest, CaptionNamesTheFileSaveWrites) {
  SaveAs(Path("first.cfg"));
  // Opening the just-saved file makes first.cfg the current file, so each later Save as must move
  // the current file away from it.
  ASSERT_TRUE(window->OpenFile(Path("first.cfg")));
  ClickRow(1, 0, 4);
  const std::string first = Slurp(Path("first.cfg"));
  struct Case {
    const char* typed;
    bool allFiles;  // "All Files" chosen in the dialog
    const char* written;
  };
  // With the cfg filter, "plain" gets ".cfg" and "notes.txt" keeps its own extension; with the
  // second filter, All Files, "exact" is written just as typed.
  const Case cases[] = {
      {"third.cfg", false, "third.cfg"},
      {"plain", false, "plain.cfg"},
      {"notes.txt", false, "notes.txt"},
      {"exact", true, "exact"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each pass changes a bit first so there is an edit to save; the edits pile up across the
    // cases.
    ToggleCheck("Check_PLL4_15");
    DialogScript dialogs;
    dialogs.Then([&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      // value(1) is the second name filter; value() yields an empty string instead of failing if
      // there is only one.
      if (c.allFiles) files->selectNameFilter(files->nameFilters().value(1));
      files->selectFile(Path(c.typed));
      QMetaObject::invokeMethod(files, "accept");
    });
    Action("mSaveas")->trigger();
    ASSERT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(QFile::exists(Path(c.written)));
    EXPECT_EQ(Caption(), std::string(kLabelName) + "[ " + c.written + " ]");
    // Edited again and saved: the file the caption names is the one written.
    ToggleCheck("Check_PLL4_14");
    Action("mSave")->trigger();
    EXPECT_EQ(Slurp(Path(c.written)), ConfigFileText(panel));
    EXPECT_EQ(Caption(), std::string(kLabelName) + "[ " + c.written + " ]");
  }
  // The extension is added before anything is written, so no file named exactly "plain" ever
  // appears.
  EXPECT_FALSE(QFile::exists(Path("plain")));
  EXPECT_EQ(Slurp(Path("first.cfg")), first);
}

TEST_F(DesktopTest, SaveWithoutAFileAsksForOne) {
  DialogScript dialogs;
  dialogs.Then(DialogScript::Cancel());
  Action("mSave")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Save As");
}

TEST_F(DesktopTest, RecentFilesNewestFirstAndMissingOnesDropped) {
  SaveAs(Path("a.cfg"));
  SaveAs(Path("b.cfg"));
  EXPECT_EQ(ui::RecentFiles(), (QStringList{Path("b.cfg"), Path("a.cfg")}));

  // Open the older one from the menu.
  auto* first = window->findChild<QAction*>("mRecent_1");
  ASSERT_NE(first, nullptr);
  first->trigger();
  EXPECT_EQ(Caption(), std::string(kLabelName) + "[ a.cfg ]");
  EXPECT_EQ(ui::RecentFiles().front(), Path("a.cfg"));

  ASSERT_TRUE(QFile::remove(Path("b.cfg")));
  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok));
  // Opening a.cfg moved it to the front, so the list is now a, b and mRecent_1 names the deleted
  // b.cfg.
  window->findChild<QAction*>("mRecent_1")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].text.toStdString(),
            Path("b.cfg").toStdString() +
                "\r\nThis file no longer exists; it was removed from the recent files.");
  EXPECT_EQ(ui::RecentFiles(), QStringList{Path("a.cfg")});
}

TEST_F(DesktopTest, RecentFilesKeepTheLastEight) {
  // Ten names f0 to f9 go in; eight are kept, f9 newest and f2 oldest, while f0 and f1 drop off.
  for (int i = 0; i < 10; ++i) ui::AddRecentFile(Path(qPrintable(QString("f%1.cfg").arg(i))));
  const QStringList files = ui::RecentFiles();
  ASSERT_EQ(files.size(), 8);
  EXPECT_EQ(files.front(), Path("f9.cfg"));
  EXPECT_EQ(files.back(), Path("f2.cfg"));
}

TEST_F(DesktopTest, OpenFileFollowsTheRulesOfOpen) {
  SaveAs(Path("start.cfg"));
  EXPECT_TRUE(window->OpenFile(Path("start.cfg")));
  EXPECT_EQ(Caption(), std::string(kLabelName) + "[ start.cfg ]");
  EXPECT_EQ(panel.ConfigDirty, 0);

  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok));
  // A missing file returns false, shows one critical box naming it, and leaves the current file
  // and its caption as they were.
  EXPECT_FALSE(window->OpenFile(Path("missing.cfg")));
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(dialogs.Seen()[0].text.contains("missing.cfg"));
  EXPECT_EQ(Caption(), std::string(kLabelName) + "[ start.cfg ]");
}

TEST_F(DesktopTest, UndoAndRedoThroughTheEditMenu) {
  const std::string sdr = Text("Text_SDR");
  const std::string row0 = Row(1, 0, 0);
  const std::string row4 = Row(1, 0, 4);
  EXPECT_FALSE(Action("mUndo")->isEnabled());
  ClickRow(1, 0, 0);
  Type("Text_SDR", "5");
  ClickRow(1, 0, 4);
  ToggleCheck("Check_PLL4_15");
  const std::string edited0 = Row(1, 0, 0);
  const std::string edited4 = Row(1, 0, 4);
  ASSERT_NE(edited0, row0);
  ASSERT_TRUE(Action("mUndo")->isEnabled());

  // Undo goes newest first, so the check box click is reverted before the typed text.
  Action("mUndo")->trigger();  // the click
  EXPECT_FALSE(Get<QCheckBox>("Check_PLL4_15")->isChecked());
  EXPECT_EQ(Row(1, 0, 4), row4);
  EXPECT_EQ(Text("Text_SDR"), "5");
  Action("mUndo")->trigger();  // the typed text, as one step
  EXPECT_EQ(Text("Text_SDR"), sdr);
  EXPECT_EQ(Row(1, 0, 0), row0);
  // With every edit undone the state is clean again: dirty flag zero, caption unmarked, Undo
  // disabled.
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_FALSE(Action("mUndo")->isEnabled());

  // Two redos replay both edits in their first order, after which Redo has nothing left.
  Action("mRedo")->trigger();
  Action("mRedo")->trigger();
  EXPECT_EQ(Text("Text_SDR"), "5");
  EXPECT_TRUE(Get<QCheckBox>("Check_PLL4_15")->isChecked());
  EXPECT_EQ(Row(1, 0, 0), edited0);
  EXPECT_EQ(Row(1, 0, 4), edited4);
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_FALSE(Action("mRedo")->isEnabled());

  QStringList keys;
  for (const QKeySequence& k : Action("mRedo")->shortcuts()) keys << k.toString();
  EXPECT_EQ(keys, (QStringList{"Ctrl+Shift+Z", "Ctrl+Y"}));
}

// Undo never reaches past an opened file: a Save afterwards writes the file's own
// settings back, whether the file came from File > Open or was named at start.
TEST_F(DesktopTest, UndoAfterOpenNeverMakesSaveWriteOtherSettings) {
  // a.cfg holds the PLL4 bit 15 change and b.cfg that plus bit 14, so the two files differ.
  ClickRow(1, 0, 4);
  ToggleCheck("Check_PLL4_15");
  SaveAs(Path("a.cfg"));
  ToggleCheck("Check_PLL4_14");
  SaveAs(Path("b.cfg"));
  const std::string a = Slurp(Path("a.cfg"));
  const std::string b = Slurp(Path("b.cfg"));
  ASSERT_NE(a, b);

  struct Case {
    const char* name;
    std::function<void()> open;  // opens b.cfg after a.cfg
  };
  const Case cases[] = {
      {"File > Open",
       [&] {
         DialogScript dialogs;
         // Answers are used in queue order, one per Open: the first picks a.cfg, the second b.cfg.
         dialogs.Then(DialogScript::ChooseFile(Path("a.cfg")))
             .Then(DialogScript::ChooseFile(Path("b.cfg")));
         Action("mOpen")->trigger();
         Action("mOpen")->trigger();
         ASSERT_EQ(dialogs.Pending(), 0u);
       }},
      {"named at start", [&] { ASSERT_TRUE(window->OpenFile(Path("b.cfg"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    // Opening a file clears the undo history, whichever way it was opened.
    EXPECT_FALSE(Action("mUndo")->isEnabled());
    // Undo is triggered anyway; with an empty history it must leave b.cfg's settings in place for
    // the Save that follows.
    Action("mUndo")->trigger();
    DialogScript none;
    Action("mSave")->trigger();
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(Slurp(Path("b.cfg")), b);
    EXPECT_EQ(Slurp(Path("a.cfg")), a);
    EXPECT_EQ(Caption(), std::string(kLabelName) + "[ b.cfg ]");
    EXPECT_FALSE(window->isWindowModified());
  }

  // Edits after the Open are undone back to the file's settings, which are clean.
  ClickRow(1, 0, 4);
  ToggleCheck("Check_PLL4_13");
  EXPECT_TRUE(window->isWindowModified());
  Action("mUndo")->trigger();
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(ConfigFileText(panel), b);
  EXPECT_FALSE(Action("mUndo")->isEnabled());
}

TEST_F(DesktopTest, SearchBringsTheFieldToTheFront) {
  QTest::keySequence(window.get(), QKeySequence("Ctrl+F"));
  auto* search = Get<ui::FieldSearch>("Text_FindField");
  EXPECT_TRUE(search->hasFocus());
  QTest::keyClicks(search, "PGBS");
  EXPECT_EQ(search->Results(),
            QStringList{"PGBS[4:0] - Page select for the 0x9h register  ([07] Crystal)"});
  // Return jumps to the single match: tab 7 of the main frames, with the Crystal combo focused.
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(panel.Sel().visibleFrames, 0);
  EXPECT_EQ(panel.Sel().frameTab[0], 7);
  QWidget* combo = Widget("Combo_Crystal_7");
  EXPECT_TRUE(combo->hasFocus());
  EXPECT_FALSE(combo->styleSheet().isEmpty());  // marked for a moment

  // A Page B field: its list tab and frame come to the front.
  search->clear();
  QTest::keyClicks(search, "ACKFEP");
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(panel.Sel().listTab, 2);
  EXPECT_EQ(panel.Sel().visibleFrames, 2);
  EXPECT_TRUE(Widget("Text_PagePB6_0")->hasFocus());
}

TEST_F(DesktopTest, ClickingACheckBoxNameTogglesIt) {
  ClickRow(1, 0, 4);
  QTest::mouseClick(Widget("Name_Check_PLL4_15"), Qt::LeftButton);
  EXPECT_TRUE(Get<QCheckBox>("Check_PLL4_15")->isChecked());
  // 0x0620 with bit 15 set reads 0x8620.
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x8620");
  QTest::mouseClick(Widget("Name_Check_PLL4_15"), Qt::LeftButton);
  EXPECT_FALSE(Get<QCheckBox>("Check_PLL4_15")->isChecked());
}

TEST_F(DesktopTest, LogMenuSavesAndClearsTheLog) {
  // Lines end in CRLF, and the saved log must keep them byte for byte.
  panel.SetLogText(" > Write ID...\r\n ... Ok\r\n");
  DialogScript dialogs;
  dialogs.Then(DialogScript::ChooseFile(Path("log.txt")));
  Action("mLogSave")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Save log");
  EXPECT_EQ(Slurp(Path("log.txt")), " > Write ID...\r\n ... Ok\r\n");
  Action("mLogClear")->trigger();
  EXPECT_EQ(panel.Log(), "");
  EXPECT_TRUE(Get<QPlainTextEdit>("Text_list")->toPlainText().isEmpty());
}

// Save as and Save log refuse a link another user planted in a shared folder, naming
// it; the file it points to stays as it was.
TEST_F(DesktopTest, SavesRefuseALinkPlantedInASharedFolder) {
  // Giving a link another owner needs root, so other users skip the test.
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another owner";
  ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
  // Mode 01777 makes the folder writable by everyone with the sticky bit set, the kind of shared
  // folder the refusal is about.
  ASSERT_EQ(::chmod(Path("shared").toLocal8Bit().constData(), 01777), 0);
  {
    QFile precious(Path("precious.conf"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
  }
  const QString planted = Path("shared/plan.cfg");
  ASSERT_TRUE(QFile::link(Path("precious.conf"), planted));
  // lchown changes the owner of the link itself, not of precious.conf; a gid of -1 leaves the
  // group unchanged.
  ASSERT_EQ(::lchown(planted.toLocal8Bit().constData(), 65534, static_cast<gid_t>(-1)), 0);
  const std::string why = planted.toStdString() +
                          " is a link owned by another user in a shared folder, so it was not "
                          "followed; nothing was written";
  panel.SetLogText(" > Write ID...\r\n");
  const struct {
    const char* action;
    std::string text;
  } cases[] = {
      {"mSaveas", "Cannot save \"" + planted.toStdString() + "\": " + why},
      {"mLogSave", "Cannot write \"" + planted.toStdString() + "\": " + why},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    DialogScript dialogs;
    dialogs.Then(DialogScript::ChooseFile(planted));
    dialogs.Then(DialogScript::Press(QMessageBox::Ok));
    Action(c.action)->trigger();
    ASSERT_EQ(dialogs.Seen().size(), 2u);
    EXPECT_EQ(dialogs.Seen()[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.Seen()[1].text.contains(QString::fromStdString(c.text)))
        << dialogs.Seen()[1].text.toStdString();
    EXPECT_EQ(Slurp(Path("precious.conf")), "precious");
  }
}

TEST_F(DesktopTest, ToolTipsNameRegisterAndBits) {
  EXPECT_EQ(Widget("Text_SDR")->toolTip().toStdString(),
            "SDR[6:0] - Data rate divider\nRegister 00 - System Clock Control\nBits b[15:9]\n"
            "Control Text_SDR");
}

TEST_F(DesktopTest, GeometryAndListTabAreRemembered) {
  panel.ShowListTab(2);
  window->resize(1200, 760);
  // Closing and destroying the old window before building a new one on the same document lets the
  // new one read back what the old one stored.
  window->close();
  window.reset();
  window = std::make_unique<ui::MainWindow>(document, ui::PortSetup{});
  EXPECT_EQ(window->size(), QSize(1200, 760));
  EXPECT_EQ(panel.Sel().listTab, 2);
}

}  // namespace
}  // namespace rfreg::uitest
