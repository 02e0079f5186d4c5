// SPDX-License-Identifier: GPL-3.0-or-later
// Board operations from the window: the no-board guard, Auto Scan against the
// simulated board on a pty, list clicks, and the busy state of long operations.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <memory>

#include "link/qt_serial_link.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/progress_window.h"

namespace rfreg::uitest {
namespace {

class NoBoardTest : public WindowFixture {
 protected:
  void SetUp() override { Open(); }
};

TEST_F(NoBoardTest, BoardButtonsShowTheGuardBox) {
  for (const char* button :
       {"Cmd_Reset", "Cmd_Strobe_2", "Cmd_loadall", "Cmd_WriteID", "Cmd_ReadFromFIFO"}) {
    DialogScript dialogs;
    dialogs.Then(DialogScript::Press(QMessageBox::Ok));
    Click(button);
    ASSERT_EQ(dialogs.Seen().size(), 1u) << button;
    const SeenDialog& box = dialogs.Seen()[0];
    EXPECT_EQ(box.text.toStdString(), "Invalid COMPort! Aborting...") << button;
    EXPECT_EQ(box.title.toStdString(), "COMPort Error");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
  }
}

TEST_F(NoBoardTest, ListLoadClickShowsTheGuardBox) {
  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok));
  ClickRow(3, 0, 0);
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].text.toStdString(), "Invalid COMPort! Aborting...");
}

TEST_F(NoBoardTest, AutoScanWithoutPortsFindsNothing) {
  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok));
  Click("Cmd_AutoScan");
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].text.toStdString(), "No Device Detected!!");
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Auto Scan Device ...");
  EXPECT_EQ(dialogs.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(Text("StatusBar1_Panel1"), "No Device Detected");
}

// The simulated board served on a pty, reached through the real serial code.
class SimBoardTest : public WindowFixture {
 protected:
  void SetUp() override { OpenOnPtyBoard({}, true); }

  void Scan() {
    DialogScript dialogs;
    dialogs.Then(DialogScript::Press(QMessageBox::Ok));
    Click("Cmd_AutoScan");
    ASSERT_EQ(dialogs.Seen().size(), 1u);
    detected = dialogs.Seen()[0];
  }

  uint16_t BoardMain(int address) const {
    uint16_t value = 0;
    server->Inspect([&](const sim::Board& board) { value = board.Main(address); });
    return value;
  }

  SeenDialog detected;
};

TEST_F(SimBoardTest, AutoScanFindsTheSimulatedBoard) {
  Scan();
  EXPECT_EQ(detected.text.toStdString(), "Device Detected on " + server->SlavePath());
  EXPECT_EQ(detected.title.toStdString(), "Auto Scan Device ...");
  EXPECT_EQ(detected.icon, QMessageBox::Information);
  EXPECT_EQ(Get<QComboBox>("Combo_comport")->currentIndex(), 1);
  EXPECT_EQ(Text("StatusBar1_Panel1"), "CommPort " + server->SlavePath());
}

TEST_F(SimBoardTest, LoadClickWritesTheRegisterToTheBoard) {
  Scan();
  ClickRow(1, 0, 0);
  Type("Text_SDR", "5");
  ClickRow(3, 0, 0);
  EXPECT_EQ(BoardMain(0), 0x0A20);
  // A Load click runs the write; it does not move the register list's selection.
  EXPECT_EQ(Get<QListView>("List1_0")->currentIndex().row(), 0);
}

TEST_F(SimBoardTest, LoadAllDisablesBoardControlsWhileItRuns) {
  Scan();
  struct During {
    bool seen = false;
    bool loadAll, strobe, loadColumn, readColumn, open, saveAs, exit, field, calculator;
  } during;
  // Fires from the event pump of the first exchange.
  QTimer::singleShot(0, window.get(), [&] {
    during.seen = true;
    during.loadAll = Widget("Cmd_loadall")->isEnabled();
    during.strobe = Widget("Cmd_Strobe_1")->isEnabled();
    during.loadColumn = Widget("List3_0")->isEnabled();
    during.readColumn = Widget("List4_2")->isEnabled();
    during.open = Action("mOpen")->isEnabled();
    during.saveAs = Action("mSaveas")->isEnabled();
    during.exit = Action("mExit")->isEnabled();
    during.field = Widget("Check_PLL4_15")->isEnabled();
    during.calculator = Widget("RF_freq_0")->isEnabled();
  });
  Click("Cmd_loadall");
  ASSERT_TRUE(during.seen);
  EXPECT_FALSE(during.loadAll);
  EXPECT_FALSE(during.strobe);
  EXPECT_FALSE(during.loadColumn);
  EXPECT_FALSE(during.readColumn);
  EXPECT_FALSE(during.open);
  EXPECT_FALSE(during.saveAs);
  EXPECT_FALSE(during.exit);
  // Load All puts registers back at its end: an edit meanwhile would be lost.
  EXPECT_FALSE(during.field);
  EXPECT_FALSE(during.calculator);

  for (const char* name : {"Cmd_loadall", "Cmd_Strobe_1", "Cmd_WritetoFIFO", "List3_0", "List4_2",
                           "Check_PLL4_15", "RF_freq_0"}) {
    EXPECT_TRUE(Widget(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Action("mExit")->isEnabled());
  EXPECT_EQ(BoardMain(0x0B), 0x500B);
  // The last row Load All wrote stays marked in the Load column.
  EXPECT_TRUE(Get<QListView>("List3_0")->selectionModel()->isRowSelected(15, {}));
}

TEST_F(SimBoardTest, CloseDuringAnOperationWaitsForItsEnd) {
  Scan();
  bool visibleAfterClose = false;
  QTimer::singleShot(0, window.get(), [&] {
    window->close();
    visibleAfterClose = window->isVisible();
  });
  Click("Cmd_loadall");
  EXPECT_TRUE(visibleAfterClose);
  // Load All ran to its end: the ID code, its last write, holds the boxes' 00 bytes.
  std::vector<uint8_t> id;
  server->Inspect([&](const sim::Board& board) { id = board.Id(); });
  ASSERT_GE(id.size(), 4u);
  EXPECT_EQ(id[0], 0);
  EXPECT_EQ(id[3], 0);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SimBoardTest, InitRfShowsProgressAndDisablesTheWindow) {
  Scan();
  bool progressShown = false;
  bool contentsEnabled = true;
  QString percent;
  QTimer::singleShot(0, window.get(), [&] {
    auto* progress = window->findChild<QWidget*>("Form3");
    progressShown = progress != nullptr && progress->isVisible();
    contentsEnabled = window->centralWidget()->isEnabled();
    if (auto* label = window->findChild<QLabel*>("Lbl_PersentValue")) percent = label->text();
  });
  DialogScript dialogs;  // a calibration warning, if any, is rejected and recorded
  Click("Cmd_InitRF");
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(contentsEnabled);
  EXPECT_TRUE(percent.endsWith('%')) << percent.toStdString();
  EXPECT_FALSE(window->findChild<QWidget*>("Form3")->isVisible());
  EXPECT_TRUE(window->centralWidget()->isEnabled());
  EXPECT_TRUE(dialogs.Seen().empty());
}

}  // namespace
}  // namespace rfreg::uitest
