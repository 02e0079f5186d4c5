// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Link test between the board in use and a second simulated board on the same
// simulated air, both served on ptys and reached through the real serial code.
#include "ui/link_test_dialog.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "document/settings_edit.h"
#include "link/qt_serial_link.h"
#include "sim/air.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class LinkTestDialogTest : public WindowFixture {
 protected:
  // The window on the first board (found by Auto Scan), the second board on the same
  // air hearing it as `heard` says; the window's settings in FIFO mode with CRC on.
  void Start(sim::AirOptions heard = {}, sim::Options first = {}) {
    sim::ServerOptions one;
    one.board = std::move(first);
    one.board.air.link = air.Join();
    one.pace = false;
    sim::ServerOptions two;
    two.board.air = std::move(heard);
    two.board.air.link = air.Join();
    two.pace = false;
    other = std::make_unique<sim::PtyServer>(two);
    ASSERT_TRUE(other->Start()) << other->Error();
    server = std::make_unique<sim::PtyServer>(one);
    ASSERT_TRUE(server->Start()) << server->Error();
    Open({{{server->SlavePath(), "simulated board"}, {other->SlavePath(), "second"}},
          &OpenQtSerialLink});
    AutoScan();
    scanFrames = Frames(*server).size();
    otherScanFrames = Frames(*other).size();
  }
  void Edit(const std::string& edit) {
    std::string error;
    ASSERT_TRUE(ApplyEdit(panel, edit, &error)) << error;
  }
  void FifoMode() {
    Edit("0F.FMS=1");
    Edit("PA0E.CRCS=1");
  }
  ui::LinkTestDialog* Dialog() {
    Action("mLinkTest")->trigger();
    auto* dialog = window->findChild<ui::LinkTestDialog*>("Form_LinkTest");
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Frames a board took, '$' to CR, from its first on.
  static std::vector<std::string> Frames(const sim::PtyServer& s) {
    std::vector<std::string> frames;
    s.Inspect([&frames](const sim::Board& b) { frames = b.FramesReceived(); });
    return frames;
  }
  static long Count(const std::vector<std::string>& frames, const std::string& frame) {
    return std::count(frames.begin(), frames.end(), frame);
  }
  size_t Points(const char* view) {
    const auto series = Get<QChartView>(view)->chart()->series();
    for (QAbstractSeries* s : series) {
      if (s->name() == "PER") return static_cast<size_t>(qobject_cast<QLineSeries*>(s)->count());
      if (s->name() == "RSSI") {
        return static_cast<size_t>(qobject_cast<QScatterSeries*>(s)->count());
      }
    }
    return 0;
  }

  sim::LocalAir air;
  std::unique_ptr<sim::PtyServer> other;  // the second board
  size_t scanFrames = 0;                  // frames of Auto Scan on the first board
  size_t otherScanFrames = 0;
};

TEST_F(LinkTestDialogTest, TheBoardInUseSendsToTheOtherPortAndThePlotFollows) {
  sim::AirOptions lossy;
  lossy.loss = 0.3;
  lossy.seed = 3;
  Start(lossy);
  FifoMode();
  EXPECT_EQ(Action("mLinkTest")->text().toStdString(), "&Link test...");
  EXPECT_EQ(Action("mLinkTest")->shortcut(), QKeySequence("Ctrl+L"));
  ui::LinkTestDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // The board in use transmits; the other port receives.
  EXPECT_EQ(Get<QComboBox>("Combo_LinkTx")->currentData().toString().toStdString(),
            server->SlavePath());
  EXPECT_EQ(Get<QComboBox>("Combo_LinkRx")->currentData().toString().toStdString(),
            other->SlavePath());
  Get<QSpinBox>("Text_LinkPackets")->setValue(30);
  Click("Cmd_LinkStart");

  ASSERT_TRUE(dialog->Result().has_value());
  const LinkTestResult& r = *dialog->Result();
  ASSERT_TRUE(r.Complete()) << r.failure << r.refusal;
  EXPECT_EQ(r.sent, 30);
  EXPECT_GT(r.missed, 0);
  EXPECT_GT(r.received, 0);
  EXPECT_EQ(r.received + r.missed, 30);
  // What the boards really got: every packet's TX strobe on the first board, its RX
  // strobe on the second, and an RX FIFO read for every packet received.
  const auto txFrames = Frames(*server);
  const auto rxFrames = Frames(*other);
  EXPECT_EQ(Count(txFrames, "$WS05\r"), 30);
  EXPECT_EQ(Count(rxFrames, "$WS04\r"), 30);
  EXPECT_EQ(Count(rxFrames, "$RF\r"), r.received);

  EXPECT_EQ(Text("Lbl_LinkNote"), "Completed");
  std::string summary;
  for (const std::string& line : LinkTestSummary(r))
    summary += (summary.empty() ? "" : "\n") + line;
  EXPECT_EQ(Text("Lbl_LinkSummary"), summary);
  EXPECT_EQ(Get<QProgressBar>("Progress_Link")->value(), 30);
  EXPECT_EQ(Points("ChartView_LinkPer"), 30u);
  EXPECT_EQ(Points("ChartView_LinkRssi"), static_cast<size_t>(r.received));
  // The transmitter's log and status: the window's own board.
  EXPECT_EQ(panel.Status(), "Link test Completed");
  EXPECT_NE(panel.Log().find(summary.substr(0, summary.find('\n'))), std::string::npos);
  // The window is usable again and the other board's port is free.
  EXPECT_TRUE(window->centralWidget()->isEnabled());
  EXPECT_TRUE(Get<QPushButton>("Cmd_LinkStart")->isEnabled());
  EXPECT_FALSE(Get<QPushButton>("Cmd_LinkStop")->isEnabled());
  // The next run starts from the same choices.
  {
    ui::LinkTestDialog again(*window);
    EXPECT_EQ(again.findChild<QSpinBox*>("Text_LinkPackets")->value(), 30);
  }

  QTemporaryDir dir;
  const QString csv = dir.filePath("run.csv");
  DialogScript dialogs;
  dialogs.Then(DialogScript::ChooseFile(csv));
  Click("Cmd_LinkSaveCsv");
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_TRUE(dialogs.Seen()[0].save);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), LinkTestCsv(r));
}

TEST_F(LinkTestDialogTest, TheOtherBoardTransmitsWithItsOwnSettingsFile) {
  Start();
  FifoMode();
  ui::LinkTestDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  // The second board sends on another frequency: the board in use hears nothing.
  QTemporaryDir dir;
  const std::string file = dir.filePath("other.cfg").toStdString();
  {
    Document settings;
    std::string error;
    ASSERT_TRUE(ApplyEdit(settings.panel(), "0F.FMS=1", &error)) << error;
    ASSERT_TRUE(ApplyEdit(settings.panel(), "PA0E.CRCS=1", &error)) << error;
    ASSERT_TRUE(ApplyEdit(settings.panel(), "RF_freq_0=434.2", &error)) << error;
    ASSERT_TRUE(WriteConfigFile(settings.panel(), file, &error)) << error;
  }
  auto* tx = Get<QComboBox>("Combo_LinkTx");
  auto* rx = Get<QComboBox>("Combo_LinkRx");
  tx->setCurrentIndex(tx->findData(QString::fromStdString(other->SlavePath())));
  rx->setCurrentIndex(rx->findData(QString::fromStdString(server->SlavePath())));
  Get<QLineEdit>("Text_LinkSettings")->setText(QString::fromStdString(file));
  Get<QSpinBox>("Text_LinkPackets")->setValue(5);
  Click("Cmd_LinkStart");

  ASSERT_TRUE(dialog->Result().has_value());
  EXPECT_TRUE(dialog->Result()->Complete()) << dialog->Result()->failure;
  EXPECT_EQ(dialog->Result()->missed, 5);
  EXPECT_EQ(Count(Frames(*other), "$WS05\r"), 5);
  EXPECT_EQ(Count(Frames(*server), "$WS04\r"), 5);
  EXPECT_EQ(Points("ChartView_LinkRssi"), 0u);
}

TEST_F(LinkTestDialogTest, SettingsThatCannotCarryPacketsAreRefusedBeforeAnyFrame) {
  Start();  // the start-up settings: direct mode
  ASSERT_NE(Dialog(), nullptr);
  QTemporaryDir dir;
  const std::string startUp = dir.filePath("start-up.cfg").toStdString();
  {
    Document settings;
    ASSERT_TRUE(WriteConfigFile(settings.panel(), startUp, nullptr));
  }
  const std::string missing = dir.filePath("missing.cfg").toStdString();
  const std::string directMode =
      " settings cannot carry packets: FMS (0F) is Direct mode; the link test needs FIFO mode "
      "(FMS = 1)";
  struct Case {
    const char* name;
    bool fifoMode;              // the window's settings
    std::string otherSettings;  // the other board's file
    std::string note;
  };
  const Case cases[] = {
      {"the window's settings", false, "", "Transmitter" + directMode},
      {"the other board's file", true, startUp, "Receiver" + directMode},
      {"a file that is not there", true, missing,
       "Cannot open \"" + missing + "\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fifoMode) FifoMode();
    Get<QLineEdit>("Text_LinkSettings")->setText(QString::fromStdString(c.otherSettings));
    Click("Cmd_LinkStart");
    EXPECT_EQ(Text("Lbl_LinkNote"), c.note);
    EXPECT_EQ(Frames(*server).size(), scanFrames);
    EXPECT_EQ(Frames(*other).size(), otherScanFrames);
    EXPECT_FALSE(Get<QPushButton>("Cmd_LinkSaveCsv")->isEnabled());
    EXPECT_TRUE(window->centralWidget()->isEnabled());
  }
}

TEST_F(LinkTestDialogTest, StopKeepsWhatWasCounted) {
  Start();
  FifoMode();
  ui::LinkTestDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  Get<QSpinBox>("Text_LinkPackets")->setValue(100000);
  // Stop once a few packets were counted, as the user would while watching the plot.
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [this] {
    if (Get<QProgressBar>("Progress_Link")->value() >= 3) Click("Cmd_LinkStop");
  });
  stopper.start(5);
  Click("Cmd_LinkStart");
  stopper.stop();

  ASSERT_TRUE(dialog->Result().has_value());
  const LinkTestResult& r = *dialog->Result();
  EXPECT_TRUE(r.cancelled);
  EXPECT_GE(r.sent, 3);
  EXPECT_LT(r.sent, 100000);
  EXPECT_EQ(r.received, r.sent);
  EXPECT_EQ(Text("Lbl_LinkNote"), "Stopped");
  EXPECT_EQ(panel.Status(), "Link test stopped");
  EXPECT_TRUE(Get<QPushButton>("Cmd_LinkSaveCsv")->isEnabled());
}

TEST_F(LinkTestDialogTest, ClosingTheWindowEndsTheTestFirst) {
  Start();
  FifoMode();
  panel.MarkUnchanged();  // nothing to ask about on closing
  ui::LinkTestDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  Get<QSpinBox>("Text_LinkPackets")->setValue(100000);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [this] {
    if (Get<QProgressBar>("Progress_Link")->value() >= 2) window->close();
  });
  closer.start(5);
  Click("Cmd_LinkStart");
  closer.stop();
  ASSERT_TRUE(dialog->Result().has_value());
  EXPECT_TRUE(dialog->Result()->cancelled);
  // The window stayed while the boards were in use, and closes once the test ended.
  EXPECT_TRUE(window->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(LinkTestDialogTest, ATransmitterThatHangsUpEndsTheTestWithWhatWasCounted) {
  sim::Options first;
  first.disconnectAfter = 160;  // Auto Scan, both Load Alls, then a few dozen packets
  Start({}, std::move(first));
  FifoMode();
  ui::LinkTestDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  Get<QSpinBox>("Text_LinkPackets")->setValue(1000);
  Click("Cmd_LinkStart");

  ASSERT_TRUE(dialog->Result().has_value());
  const LinkTestResult& r = *dialog->Result();
  ASSERT_FALSE(r.failure.empty());
  EXPECT_GT(r.sent, 0);
  EXPECT_LT(r.sent, 1000);
  EXPECT_EQ(r.received, r.sent);
  EXPECT_EQ(Text("Lbl_LinkNote"), r.failure);
  EXPECT_EQ(Points("ChartView_LinkPer"), static_cast<size_t>(r.sent));
  // The board in use went away: the window says so.
  EXPECT_EQ(panel.Status(), "The board on " + server->SlavePath() + " is lost");
  EXPECT_TRUE(window->centralWidget()->isEnabled());
  EXPECT_TRUE(Get<QPushButton>("Cmd_LinkSaveCsv")->isEnabled());
}

TEST_F(LinkTestDialogTest, AReceiverThatIsNotThereEndsBeforeAnyPacket) {
  Start();
  FifoMode();
  ASSERT_NE(Dialog(), nullptr);
  other->Stop();
  Click("Cmd_LinkStart");
  EXPECT_EQ(Text("Lbl_LinkNote").rfind("Receiver " + other->SlavePath() + ": ", 0), 0u)
      << Text("Lbl_LinkNote");
  // Nothing was sent to the board in use: the other board was looked for first.
  EXPECT_EQ(Frames(*server).size(), scanFrames);
  EXPECT_TRUE(window->centralWidget()->isEnabled());
}

}  // namespace
}  // namespace rfreg::uitest
