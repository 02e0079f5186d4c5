// SPDX-License-Identifier: GPL-3.0-or-later
// The network ports added beside the port list: what the dialog takes, and the
// names remembered between runs.
#include "ui/network_ports.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "link/qt_serial_link.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::ui {
namespace {

// Each text set in the box updates the OK button and the problem label: surrounding spaces are
// accepted, and an empty box disables OK without showing any problem text.
TEST(NetworkPortsTest, DialogTakesOnlyWellFormedNames) {
  struct Case {
    QString typed;
    bool ok;
    QString problem;
  };
  const Case cases[] = {
      {"tcp://lab-rack:2000", true, ""},
      {" rfc2217://[::1]:3001 ", true, ""},
      {"", false, ""},
      {"/dev/ttyUSB0", false, "Give tcp://HOST:PORT or rfc2217://HOST:PORT."},
      {"tcp://lab-rack", false, "Give a host and a port from 1 to 65535."},
      {"tcp://lab-rack:70000", false, "Give a host and a port from 1 to 65535."},
  };
  // One dialog is reused, so every setText must check the text again, not only the first one.
  NetworkPortDialog dialog(nullptr);
  for (const Case& c : cases) {
    dialog.Edit()->setText(c.typed);
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok) << c.typed.toStdString();
    EXPECT_EQ(dialog.Problem()->text(), c.problem) << c.typed.toStdString();
  }
}

// Names are stored in an INI file under networkPorts; adding one twice still succeeds but keeps a
// single entry, and a refused name explains why.
TEST(NetworkPortsTest, NamesAreRememberedUntilRemoved) {
  QTemporaryDir dir;
  const QString file = dir.filePath("rfreg.conf");
  {
    QSettings settings(file, QSettings::IniFormat);
    NetworkPorts ports(settings);
    QString why;
    EXPECT_TRUE(ports.Add("tcp://lab-rack:2000", &why));
    EXPECT_TRUE(ports.Add("rfc2217://10.0.0.7:3001", &why));
    EXPECT_TRUE(ports.Add("tcp://lab-rack:2000", &why));
    EXPECT_FALSE(ports.Add("COM4", &why));
    EXPECT_EQ(why, "Give tcp://HOST:PORT or rfc2217://HOST:PORT.");
  }
  QSettings settings(file, QSettings::IniFormat);
  NetworkPorts ports(settings);
  EXPECT_EQ(ports.Names(), QStringList({"tcp://lab-rack:2000", "rfc2217://10.0.0.7:3001"}));
  // Remove writes at once: a separate QSettings on the same file already sees only the remaining
  // name.
  ports.Remove("tcp://lab-rack:2000");
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("networkPorts").toStringList(),
            QStringList({"rfc2217://10.0.0.7:3001"}));
}

}  // namespace
}  // namespace rfreg::ui

namespace rfreg::uitest {
namespace {

// Commands keep going to the board found; the list must not claim otherwise.
TEST_F(WindowFixture, AddingANetworkPortKeepsTheBoardInUseChosen) {
  sim::PtyServer server{sim::ServerOptions{}};
  ASSERT_TRUE(server.Start()) << server.Error();
  const QString board = QString::fromStdString(server.SlavePath());
  Open({{{server.SlavePath(), "simulated board"}}, &OpenQtSerialLink});
  AutoScan();
  auto* list = Get<QComboBox>("Combo_comport");
  ASSERT_EQ(list->currentData().toString(), board);
  {
    DialogScript dialogs;
    // The scripted handler fills in the dialog and accepts it, as a user pressing OK would.
    dialogs.Then([](QDialog* d) {
      auto* dialog = static_cast<ui::NetworkPortDialog*>(d);
      dialog->Edit()->setText("tcp://127.0.0.1:2999");
      dialog->accept();
    });
    Click("Cmd_AddNetworkPort");
    ASSERT_EQ(dialogs.Pending(), 0u);
  }
  EXPECT_NE(list->findData("tcp://127.0.0.1:2999"), -1);
  // The new entry is in the list, but the selection stays on the scanned board, and a strobe then
  // shows that commands still reach it.
  EXPECT_EQ(list->currentData().toString(), board);
  Click("Cmd_Strobe_3");
  EXPECT_EQ(panel.Status(), "Strobe command Completed");
}

}  // namespace
}  // namespace rfreg::uitest
