// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/edit_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "model/startup.h"

namespace rfreg {
namespace {

class EditHistoryTest : public ::testing::Test {
 protected:
  // The history is built after StartUp, so its first step is the start-up settings.
  EditHistoryTest() {
    StartUp(panel);
    history = std::make_unique<EditHistory>(panel);
  }

  // One user edit through the history: a click, a choice or a typed text.
  void Click(const std::string& name, bool on) {
    const int id = panel.Id(name);
    // Edit gets the control id and the change to make, so the history can record the control
    // together with the settings it changed.
    history->Edit(id, [&] { panel.SetChecked(id, on); });
  }
  void Type(const std::string& name, const std::string& text) {
    const int id = panel.Id(name);
    history->Edit(id, [&] { panel.TypeText(id, text); });
  }

  Panel panel;
  std::unique_ptr<EditHistory> history;
};

TEST_F(EditHistoryTest, RandomEditsUndoneGiveTheStartAndRedoneTheEnd) {
  const SettingsSnapshot start = panel.Snapshot();
  const std::string startLog = panel.Log();
  // A fixed seed makes the random edits the same on every run.
  std::mt19937 random(20240611);
  int edits = 0;
  for (int n = 0; n < 150; ++n) {  // within the history's 200 steps
    // Any control may be picked, but only field controls are edited, so edits counts the field
    // edits only.
    const int id = std::uniform_int_distribution<int>(0, panel.ControlCount() - 1)(random);
    const Control& c = panel.At(id);
    if (c.role != ControlRole::Field) continue;
    ++edits;
    history->Edit(id, [&] {
      switch (c.kind) {
        case FieldKind::Check:
          panel.SetChecked(id, !c.checked);
          break;
        case FieldKind::Combo:
          panel.SetOption(id, std::uniform_int_distribution<int>(
                                  0, static_cast<int>(FieldOf(c).options.size()) - 1)(random));
          break;
        case FieldKind::Text:
          // Typed values range from 0 to 199.
          panel.TypeText(id, std::to_string(random() % 200));
          break;
      }
    });
  }
  // Requires enough real edits for the undo and redo checks to mean something.
  ASSERT_GT(edits, 50);
  history->Commit();
  const SettingsSnapshot end = panel.Snapshot();
  // The end must differ from the start; otherwise undoing everything would prove nothing.
  ASSERT_FALSE(end == start);

  // Undo returns false once no step is left, which ends the loop at the oldest step.
  while (history->Undo()) {
  }
  EXPECT_TRUE(panel.Snapshot() == start);
  EXPECT_EQ(panel.image, start.image);
  // At the start-up step, which counts as saved, ConfigDirty is 0; at the end state it is -1,
  // meaning changed.
  EXPECT_EQ(panel.ConfigDirty, 0);
  EXPECT_FALSE(history->CanUndo());

  while (history->Redo()) {
  }
  EXPECT_TRUE(panel.Snapshot() == end);
  EXPECT_EQ(panel.ConfigDirty, -1);
  // The log is the board's record, not a setting.
  EXPECT_EQ(panel.Log(), startLog);
}

TEST_F(EditHistoryTest, TypingIntoOneBoxIsOneStep) {
  const std::string before = panel.Get("Text_SDR").text;
  // Consecutive typing into the same box merges into one step, and typing into a different box
  // starts a new one.
  Type("Text_SDR", "1");
  Type("Text_SDR", "12");
  Type("Text_SDR", "123");
  Type("Text_GRC", "7");
  ASSERT_TRUE(history->Undo());
  EXPECT_EQ(panel.Get("Text_SDR").text, "123");
  // One undo reverts all three typings in the SDR box together.
  ASSERT_TRUE(history->Undo());
  EXPECT_EQ(panel.Get("Text_SDR").text, before);
  EXPECT_FALSE(history->CanUndo());
}

TEST_F(EditHistoryTest, RestoresRowsAndControlsAndNotifiesThem) {
  struct Seen : PanelObserver {
    std::vector<int> controls, rows;
    void ControlChanged(int id) override { controls.push_back(id); }
    void RowChanged(int slot) override { rows.push_back(slot); }
  } seen;
  const std::string row = panel.List(0).rows[4];
  Click("Check_PLL4_15", !panel.Get("Check_PLL4_15").checked);
  ASSERT_NE(panel.List(0).rows[4], row);
  // The observer is attached only around the undo, so it records only what the undo notifies.
  panel.AddObserver(&seen);
  ASSERT_TRUE(history->Undo());
  panel.RemoveObserver(&seen);
  EXPECT_EQ(panel.List(0).rows[4], row);
  // The undo notifies exactly the one control and the one list row that the click changed.
  EXPECT_EQ(seen.controls, std::vector<int>{panel.Id("Check_PLL4_15")});
  EXPECT_EQ(seen.rows, std::vector<int>{SlotOf(Group::Main, 4)});
}

TEST_F(EditHistoryTest, DirtyFollowsTheSavedStep) {
  Click("Check_PLL4_15", true);
  Click("Check_PLL4_15", false);
  // MarkSaved marks the current step as the one on disk; its settings equal the start, because the
  // two clicks cancel out.
  history->MarkSaved();  // as a Save writes the file
  panel.MarkUnchanged();
  Click("Check_PLL4_15", true);
  EXPECT_EQ(panel.ConfigDirty, -1);
  history->Undo();
  // Undoing back to the saved step makes the settings clean again.
  EXPECT_EQ(panel.ConfigDirty, 0);
  history->Undo();
  // One step further back is the state after the first click, which differs from the saved step.
  EXPECT_EQ(panel.ConfigDirty, -1);
  history->Redo();
  EXPECT_EQ(panel.ConfigDirty, 0);
}

TEST_F(EditHistoryTest, AChangeMadeOutsideAnEditBecomesAStepOnCommit) {
  // A board operation or an Open changes the settings, then the history commits.
  const int32_t before = panel.image.MainReg[1];
  // StoreRegister changes the register without going through Edit, so the history sees the change
  // only when Commit is called.
  panel.StoreRegister(*FindRegister(Group::Main, 1), 0x1234);
  history->Commit();
  ASSERT_TRUE(history->Undo());
  EXPECT_EQ(panel.image.MainReg[1], before);
  ASSERT_TRUE(history->Redo());
  EXPECT_EQ(panel.image.MainReg[1], 0x1234);
  // The list value for the slot shows the register in hex digits.
  EXPECT_EQ(panel.RegListValue[static_cast<size_t>(SlotOf(Group::Main, 1))], "1234");
}

TEST_F(EditHistoryTest, ANewEditDropsTheRedoneSteps) {
  Click("Check_PLL4_15", true);
  history->Undo();
  // A new edit made after an undo removes the steps that could be redone.
  Type("Text_SDR", "5");
  EXPECT_FALSE(history->CanRedo());
}

TEST_F(EditHistoryTest, TheOldestStepsGoBeyondTheLimit) {
  // A history limited to three steps.
  history = std::make_unique<EditHistory>(panel, 3);
  for (bool on : {true, false, true, false}) Click("Check_PLL4_15", on);
  // Four clicks were made, but only three steps are kept; three steps allow two undos, and the
  // third undo fails.
  EXPECT_EQ(history->Steps(), 3U);
  EXPECT_TRUE(history->Undo());
  EXPECT_TRUE(history->Undo());
  EXPECT_FALSE(history->Undo());
  // The saved start-up step is gone: nothing here is what is on disk.
  EXPECT_EQ(panel.ConfigDirty, -1);
}

}  // namespace
}  // namespace rfreg
