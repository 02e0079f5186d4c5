// The window tests need a QApplication; they run on the offscreen platform
// unless the environment asks for another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Remembered ports, files and window sizes go to a folder of the run's own, never
  // into the settings of the user who runs the tests.
  const QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
  // Tests close windows on purpose; the application stays.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
