// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows right after start-up.
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class StartUpTest : public WindowFixture {
 protected:
  void SetUp() override {
    Open({{{"/dev/ttyUSB0", "FT232R USB UART"}, {"/dev/pts/7", ""}}, nullptr});
  }
};

TEST_F(StartUpTest, CaptionAndStartSize) {
  // The caption's own text; other tests compare with kLabelName.
  EXPECT_EQ(Caption(), "Korvath_20210413");
  EXPECT_FALSE(window->isWindowModified());
  // The first run opens at 1076x737; the window may grow and be maximised.
  EXPECT_EQ(window->size(), QSize(1076, 737));
  EXPECT_NE(window->minimumSize(), window->maximumSize());
  EXPECT_NE(window->statusBar()->objectName(), QString());
  EXPECT_EQ(window->statusBar()->objectName().toStdString(), "StatusBar1");
}

// The lists, labels and boxes render the Panel: every row, label and text box shows
// exactly what the core holds (the core's own tests say what that is).
TEST_F(StartUpTest, ListsShowThePanelsRows) {
  for (int group = 0; group < 3; ++group) {
    const ListGroup& rows = panel.List(group);
    for (size_t row = 0; row < rows.rows.size(); ++row) {
      const int r = static_cast<int>(row);
      EXPECT_EQ(Row(1, group, r), rows.rows[row]) << "List1_" << group << " row " << row;
      EXPECT_EQ(Row(3, group, r), rows.write[row]) << "List3_" << group << " row " << row;
      EXPECT_EQ(Row(4, group, r), rows.read[row]) << "List4_" << group << " row " << row;
    }
  }
}

TEST_F(StartUpTest, LabelsAndBoxesShowThePanelsTexts) {
  for (const auto& [name, text] : panel.Labels()) {
    // The caption is the window's title (with the platform's mark for unsaved changes).
    if (name == "caption") {
      EXPECT_EQ(window->windowTitle().toStdString(), text + "[*]");
      continue;
    }
    EXPECT_EQ(Text(QString::fromStdString(name)), text) << name;
  }
  for (int id = 0; id < panel.ControlCount(); ++id) {
    const Control& c = panel.At(id);
    if (c.kind == FieldKind::Text) {
      EXPECT_EQ(Text(QString::fromStdString(c.name)), c.text) << c.name;
    }
  }
  EXPECT_EQ(Get<QPlainTextEdit>("Text_list")->toPlainText().toStdString(), panel.Log());
}

TEST_F(StartUpTest, TabsAndFrameInFront) {
  auto* commands = Get<QTabWidget>("SSTab5");
  EXPECT_EQ(commands->tabText(commands->currentIndex()).toStdString(), "Strobe Command");
  auto* lists = Get<QTabWidget>("SSTab4");
  EXPECT_EQ(lists->tabText(lists->currentIndex()).toStdString(), "Main");
  EXPECT_TRUE(Widget("SSTab1")->isVisible());
  EXPECT_FALSE(Widget("SSTab2")->isVisible());
  auto* frame = Get<QGroupBox>("Frame0_0");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->title().toStdString(), "System Clock Control");
}

TEST_F(StartUpTest, PortListShowsTheGivenPorts) {
  auto* ports = Get<QComboBox>("Combo_comport");
  ASSERT_EQ(ports->count(), 2);
  EXPECT_EQ(ports->itemText(0).toStdString(), "/dev/ttyUSB0  (FT232R USB UART)");
  EXPECT_EQ(ports->itemText(1).toStdString(), "/dev/pts/7");
}

TEST_F(StartUpTest, ControlsAreNamedAfterThePanel) {
  // Every control of the Panel has exactly one widget of its name.
  for (int id = 0; id < panel.ControlCount(); ++id) {
    const QString name = QString::fromStdString(panel.At(id).name);
    EXPECT_EQ(window->findChildren<QWidget*>(name).size(), 1) << name.toStdString();
  }
  for (const char* name :
       {"Cmd_AutoScan", "Cmd_Strobe_0", "Cmd_Strobe_7", "Cmd_Reset", "Cmd_TxFIFORst",
        "Cmd_RxFIFORst", "Cmd_loadall", "Cmd_InitRF", "Cmd_ReadID", "Cmd_WriteID", "Cmd_FileLoadIn",
        "Cmd_WritetoFIFO", "Cmd_ReadFromFIFO", "Text_list"}) {
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace rfreg::uitest
