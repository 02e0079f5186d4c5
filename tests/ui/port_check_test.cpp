// SPDX-License-Identifier: GPL-3.0-or-later
// Help > Check port: the check of the board's port, run on its open link, shown as
// text; before a scan, the port chosen in the list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <memory>

#include "link/qt_serial_link.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class PortCheckTest : public WindowFixture {
 protected:
  void SetUp() override { OpenOnPtyBoard({}, true); }

  // Runs Help > Check port and returns the text its dialog showed.
  QString CheckPort() {
    QString shown;
    DialogScript dialogs;
    dialogs.Then([&shown](QDialog* d) {
      shown = d->findChild<QPlainTextEdit*>("PortCheckText")->toPlainText();
      d->accept();
    });
    Action("mCheckPort")->trigger();
    EXPECT_EQ(dialogs.Pending(), 0u);
    if (!dialogs.Seen().empty()) {
      EXPECT_EQ(dialogs.Seen()[0].title, "Check port");
    }
    return shown;
  }
};

TEST_F(PortCheckTest, ChecksTheBoardsPortOnItsOpenLink) {
  AutoScan();
  const std::string text = CheckPort().toStdString();
  const std::string head = server->SlavePath() +
                           "\n"
                           "  kind: pty\n"
                           "  permission: ok\n"
                           "  latency timer: none\n"
                           "  low latency: not supported by the driver\n"
                           "  round trip: ";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_NE(text.find(" ms, median of 20 $T exchanges (wire time 1.04 ms)\n"
                      "  line: 57600 baud (no reply sooner than the wire allows)\n"
                      "  reply latency: "),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(" ms to the first byte, the shortest of the $T exchanges\n  ok\n"))
      << text;
  // The board is still there for the next command.
  Click("Cmd_Strobe_3");
  EXPECT_EQ(panel.Status(), "Strobe command Completed");
}

TEST_F(PortCheckTest, BeforeAScanChecksThePortChosenInTheList) {
  Get<QComboBox>("Combo_comport")->setCurrentIndex(0);
  EXPECT_EQ(CheckPort().toStdString(),
            "/dev/rfreg-no-such-port\n"
            "  kind: unknown\n"
            "  permission: ok\n"
            "  advice: /dev/rfreg-no-such-port cannot be opened.\n");
}

}  // namespace
}  // namespace rfreg::uitest
