// SPDX-License-Identifier: GPL-3.0-or-later
// The network ports added beside the port list: what the dialog takes, and the
// names remembered between runs.
#include "ui/network_ports.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace rfreg::ui {
namespace {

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
  NetworkPortDialog dialog(nullptr);
  for (const Case& c : cases) {
    dialog.Edit()->setText(c.typed);
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok) << c.typed.toStdString();
    EXPECT_EQ(dialog.Problem()->text(), c.problem) << c.typed.toStdString();
  }
}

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
  ports.Remove("tcp://lab-rack:2000");
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("networkPorts").toStringList(),
            QStringList({"rfc2217://10.0.0.7:3001"}));
}

}  // namespace
}  // namespace rfreg::ui
