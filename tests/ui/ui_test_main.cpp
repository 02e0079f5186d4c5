// The window tests need a QApplication; they run on the offscreen platform
// unless the environment asks for another one.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Tests close windows on purpose; the application stays.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
