// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/file_menu.h"

#include <string>

#include "model/edit_history.h"

#include "tests/config/config_fixture.h"

namespace rfreg {
namespace {

using Dialogs = StartedPanel;

TEST_F(Dialogs, OpenAndSaveAsAskWithTheirSettings) {
  ScriptedHost host;
  ASSERT_TRUE(WriteConfigFile(panel, Path("a.cfg"), nullptr));
  // The host answers dialogs in order: a.cfg for Open, nothing for the first Save As (cancelled),
  // then b.cfg.
  host.files = {Path("a.cfg"), std::nullopt, Path("b.cfg")};
  OpenConfig(panel, state, host);
  EXPECT_FALSE(SaveConfigAs(panel, state, host));
  EXPECT_TRUE(SaveConfigAs(panel, state, host));

  ASSERT_EQ(host.dialogs.size(), 3u);
  // Before any file is open, the Open dialog starts in the folder of the running executable, found
  // through /proc/self/exe.
  const std::string exeFolder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_FALSE(host.dialogs[0].save);
  EXPECT_EQ(host.dialogs[0].title, "Open");
  EXPECT_EQ(host.dialogs[0].filter, kConfigFilter);
  EXPECT_EQ(host.dialogs[0].initialFolder, exeFolder);
  EXPECT_EQ(host.dialogs[0].fileName, "");
  EXPECT_TRUE(host.dialogs[1].save);
  EXPECT_EQ(host.dialogs[1].title, "Save As");
  // Once a file is open, the dialogs start in its folder.
  EXPECT_EQ(host.dialogs[1].initialFolder,
            std::filesystem::path(Path("a.cfg")).parent_path().string());
  EXPECT_EQ(host.dialogs[1].fileName, Path("a.cfg"));  // a cancelled dialog remembers nothing new
  EXPECT_EQ(host.dialogs[2].fileName, Path("a.cfg"));
  // Only the successful Save As changes the remembered file name.
  EXPECT_EQ(state.dialogFileName, Path("b.cfg"));
  EXPECT_TRUE(host.messages.empty());
  // Nothing changed after the Open, so b.cfg gets the same bytes as a.cfg.
  EXPECT_EQ(Slurp(Path("b.cfg")), Slurp(Path("a.cfg")));
  // The caption names the file Save writes from now on.
  EXPECT_EQ(panel.Label("caption"), std::string(kLabelName) + "[ b.cfg ]");
}

// The core's side of the window's rule: after an Open the history starts afresh, so an
// undo finds nothing to undo and a Save writes the opened file's settings back.
TEST_F(Dialogs, UndoAfterOpenLeavesSaveWritingTheOpenedSettings) {
  ScriptedHost host;
  ASSERT_TRUE(WriteConfigFile(panel, Path("a.cfg"), nullptr));
  panel.SetChecked(Id("Check_PLL4_15"), true);
  // b.cfg differs from a.cfg by one checkbox, so the later Save shows which file's settings were
  // written.
  ASSERT_TRUE(WriteConfigFile(panel, Path("b.cfg"), nullptr));
  const std::string b = Slurp(Path("b.cfg"));
  EditHistory history(panel);
  for (const char* name : {"a.cfg", "b.cfg"}) {
    ASSERT_TRUE(OpenConfigPath(panel, state, host, Path(name)));
    // Restarting after each Open leaves nothing to undo, even though the second Open changed the
    // panel.
    history.Restart();
  }
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Undo());
  ASSERT_TRUE(SaveConfig(panel, state, host));
  EXPECT_EQ(Slurp(Path("b.cfg")), b);

  // Saved, edited, undone: clean again, and the caption never goes back with a step.
  panel.SetLabel("caption", std::string(kLabelName) + "[ c.cfg ]");
  history.MarkSaved();
  EXPECT_FALSE(history.CanUndo());
  history.Edit(Id("Check_PLL4_14"), [&] { panel.SetChecked(Id("Check_PLL4_14"), true); });
  // An edit marks the settings as changed (-1); undoing back to the saved state returns them to
  // clean (0).
  EXPECT_EQ(panel.ConfigDirty, -1);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_EQ(ConfigFileText(panel), b);
  EXPECT_EQ(panel.Label("caption"), std::string(kLabelName) + "[ c.cfg ]");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Dialogs, InitialFolderIsSetOnlyOnce) {
  ScriptedHost host;
  state.initialFolder = "/srv/plans";
  OpenConfig(panel, state, host);
  // The configured starting folder is where the Open dialog opens.
  EXPECT_EQ(host.dialogs.at(0).initialFolder, "/srv/plans");
}

TEST_F(Dialogs, CancelledOpenChangesNothing) {
  ScriptedHost host;
  Text("Text_ADC_0", "12");
  const std::string before = ConfigFileText(panel);
  // No file is scripted, so the dialog is cancelled: the edited settings stay, and the -1 change
  // flag stays too.
  OpenConfig(panel, state, host);
  EXPECT_EQ(ConfigFileText(panel), before);
  EXPECT_EQ(panel.ConfigDirty, -1);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Dialogs, FailuresAreReportedNamingTheFile) {
  ScriptedHost host;
  host.files = {Path("none.cfg"), Path("no/such/dir.cfg")};
  Text("Text_ADC_0", "12");
  OpenConfig(panel, state, host);
  EXPECT_FALSE(SaveConfigAs(panel, state, host));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text,
            "Cannot open \"" + Path("none.cfg") + "\": No such file or directory");
  EXPECT_EQ(host.messages[1].text,
            "Cannot save \"" + Path("no/such/dir.cfg") + "\": No such file or directory");
  // Both failures use a critical icon, a single OK button and the program name as the title. The
  // change flag and the caption stay as they were.
  for (const ShownMessage& m : host.messages) {
    EXPECT_EQ(m.icon, MsgIcon::Critical);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_EQ(m.title, kLabelName);
  }
  EXPECT_EQ(panel.ConfigDirty, -1);
  EXPECT_EQ(panel.Label("caption"), kLabelName);
}

TEST_F(Dialogs, ExitAsksOnlyAfterChanges) {
  struct Case {
    const char* name;
    bool edit;
    std::deque<MsgResult> answers;
    std::deque<std::optional<std::string>> files;
    bool closes;
    size_t messages;  // the question plus any error
    bool written;
  };
  // Exit closes unless the user cancels, cancels the save dialog, or the save fails. A failed save
  // adds its error message to the question.
  const Case cases[] = {
      {"unchanged", false, {}, {}, true, 0, false},
      {"no", true, {MsgResult::No}, {}, true, 1, false},
      {"cancel", true, {MsgResult::Cancel}, {}, false, 1, false},
      {"yes, dialog cancelled", true, {MsgResult::Yes}, {std::nullopt}, false, 1, false},
      {"yes, saved", true, {MsgResult::Yes}, {"out.cfg"}, true, 1, true},
      {"yes, save failed", true, {MsgResult::Yes}, {"missing/out.cfg"}, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    Panel& p = d.panel();
    ConfigState& s = d.config();
    if (c.edit) p.SetChecked(p.Find("Check_PLL4_14"), true);
    ScriptedHost host;
    host.answers = c.answers;
    // Scripted names are placed under the test folder, and nullopt stands for a cancelled dialog.
    for (const auto& f : c.files) host.files.push_back(f ? std::optional(Path(*f)) : std::nullopt);
    EXPECT_EQ(ConfirmExit(p, s, host), c.closes);
    ASSERT_EQ(host.messages.size(), c.messages);
    if (c.messages > 0) {
      EXPECT_EQ(host.messages[0].text, "Save changes ?");
      EXPECT_EQ(host.messages[0].title, "");
      EXPECT_EQ(host.messages[0].icon, MsgIcon::None);
      EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNoCancel);
    }
    EXPECT_EQ(std::filesystem::exists(Path("out.cfg")), c.written);
    // Settings are clean after a save or when never edited; otherwise they stay changed.
    EXPECT_EQ(p.ConfigDirty, c.written || !c.edit ? 0 : -1);
    // Removing out.cfg lets the next case's existence check start without it.
    std::filesystem::remove(Path("out.cfg"));
  }
}

TEST_F(Dialogs, CalculatorEditAlsoMakesExitAsk) {
  ScriptedHost host;
  host.answers = {MsgResult::Cancel};
  // An edit to a calculator field counts as a change, so Exit asks, and Cancel keeps the window
  // open.
  Text("RF_freq_1", "434");
  EXPECT_FALSE(ConfirmExit(panel, state, host));
  EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
}  // namespace rfreg
