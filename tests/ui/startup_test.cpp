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
  EXPECT_EQ(Caption(), "Korvath_20210413");
  EXPECT_FALSE(window->isWindowModified());
  // The first run opens at 1076x737; the window may grow and be maximised.
  EXPECT_EQ(window->size(), QSize(1076, 737));
  EXPECT_NE(window->minimumSize(), window->maximumSize());
  EXPECT_NE(window->statusBar()->objectName(), QString());
  EXPECT_EQ(window->statusBar()->objectName().toStdString(), "StatusBar1");
}

TEST_F(StartUpTest, RegisterListsShowCaptionsValuesAndMarkers) {
  struct Case {
    int list, group, row;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, 0, "[00] System clock\t0x0020"},
      {1, 0, 1, "[01] PLL I\t0x0021"},
      {1, 0, 2, "[02] PLL II\t0xD800"},
      {1, 0, 4, "[04] PLL IV\t0x0620"},
      {1, 0, 5, "[05] PLL V\t0x0024"},
      {1, 0, 8, "[08] PageA 0~15"},
      {1, 0, 10, "[0A] Rx I\t0x1890"},
      {1, 0, 11, "[0B] Rx II\t0x500B"},
      {1, 0, 13, "[0D] Pin control\t0x0002"},
      {1, 0, 16, "ID Code & FIFO Control"},
      {1, 1, 0, "[PA00] TX I\t0x1540"},
      {1, 1, 13, "[PA0D] FIFO\t0x403F"},
      {1, 2, 0, "[PB00] TX II\t0x0037"},
      {1, 2, 3, "[PB03] ACK\t0x1800"},
      {1, 2, 9, "[PB09] CCM2"},
      {1, 2, 14, "[PB0E] BTN_CMD      0x000000"},
      {3, 0, 0, "Load"},
      {3, 0, 8, "----"},
      {4, 0, 0, "Read"},
      {4, 0, 1, "----"},
      {4, 2, 14, "Read"},
      {4, 2, 20, "----"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Row(c.list, c.group, c.row), c.text)
        << "List" << c.list << "_" << c.group << " row " << c.row;
  }
}

TEST_F(StartUpTest, LabelsAndCalculator) {
  EXPECT_EQ(Text("lbl_FIFO_0"), "Byte count=64");
  EXPECT_EQ(Text("rcounter_0"), "1");
  EXPECT_EQ(Text("ncounter_0"), "33.84375");
  EXPECT_EQ(Text("rcounter_1"), "1");
  EXPECT_EQ(Text("ncounter_1"), "36");
  EXPECT_EQ(Text("lbl_TxDevFreq_0"), "100");
  EXPECT_EQ(Text("RF_freq_0"), "433.2");
  EXPECT_EQ(Text("Text_IP_0"), "33");
  EXPECT_EQ(Text("Text_IDcode_7"), "00");
  EXPECT_EQ(Get<QPlainTextEdit>("Text_list")->toPlainText().toStdString(), " ");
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
