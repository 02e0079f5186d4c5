// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests need a QApplication; they run on the offscreen platform
// unless the environment asks for another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

// A test program may ask for the offscreen platform with screens of its own.
#ifndef RFREG_TEST_PLATFORM
#define RFREG_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", RFREG_TEST_PLATFORM);
  QApplication app(argc, argv);
  // Settings of a test organisation in a folder of their own: the user's stay untouched.
  const QTemporaryDir settings;
  QCoreApplication::setOrganizationName("rfreg-tests");
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  // Tests close windows on purpose; the application stays.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
