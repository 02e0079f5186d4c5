// SPDX-License-Identifier: GPL-3.0-or-later
// Docks shown beside the register lists on screens of set sizes: the window stays on
// its screen, narrowing the central area first, moving back onto the screen, and
// letting the dock float where even the window's least width with it does not fit.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class DockScreenTest : public WindowFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::screens().size() != 2) {
      GTEST_SKIP() << "needs the two screens of screens.json";
    }
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QDockWidget* Dock(const char* name) const { return Get<QDockWidget>(name); }
  // The whole window, frame and all, on the free area of its screen.
  void ExpectOnItsScreen(const std::string& after) const {
    const QRect frame = window->frameGeometry();
    const QRect free = window->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(frame))
        << after << ": window " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " beyond the screen's " << free.width() << "x" << free.height()
        << " at " << free.x() << "," << free.y();
    EXPECT_GE(window->width(), window->minimumSizeHint().width()) << after;
  }
};

TEST_F(DockScreenTest, ADockShownKeepsTheWindowOnItsScreen) {
  struct Case {
    const char* name;
    QPoint at;                      // where the window's frame is put first
    int width;                      // the window's width there
    bool chipColumn;                // the lists widened by the chip column first
    std::vector<const char*> show;  // View menu items, in order
    bool floats;                    // the docks shown float rather than dock
    int widthAfter;                 // the window's width after; 0: not checked
  };
  const std::vector<Case> cases = {
      {"first run on the wide screen",
       {0, 0},
       1076,
       false,
       {"mChipStatus", "mCalHistory", "mLinkMonitor"},
       false,
       0},
      {"at the wide screen's right edge", {840, 100}, 1076, false, {"mChipStatus"}, false, 0},
      {"with the chip column at the right edge",
       {700, 0},
       1076,
       true,
       {"mLinkMonitor", "mChipStatus"},
       false,
       0},
      // The dock takes its room from the central area: the window keeps its width.
      {"a wide window", {0, 0}, 1800, false, {"mChipStatus", "mLinkMonitor"}, false, 1800},
      {"on the laptop screen", {2000, 0}, 1076, false, {"mChipStatus"}, true, 1076},
      {"on the laptop screen, two docks",
       {1920, 0},
       1076,
       false,
       {"mLinkMonitor", "mCalHistory"},
       true,
       1076},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_EQ(window->size(), QSize(1076, 737));
    if (c.chipColumn) window->ShowChipColumn(true);
    window->move(c.at);
    window->resize(c.width, window->height());
    Settle();
    ASSERT_EQ(window->frameGeometry().topLeft(), c.at);
    for (const char* item : c.show) {
      Action(item)->trigger();
      Settle();
      ExpectOnItsScreen(std::string("after ") + item);
    }
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
      if (!dock->isVisible()) continue;
      EXPECT_EQ(dock->isFloating(), c.floats) << dock->objectName().toStdString();
      if (dock->isFloating()) {
        EXPECT_TRUE(window->screen()->availableGeometry().contains(dock->frameGeometry()))
            << dock->objectName().toStdString();
      }
    }
    if (c.widthAfter != 0) {
      EXPECT_EQ(window->width(), c.widthAfter);
    }
    window.reset();
    Settle();
  }
}

// A dock dragged out and docked again is a dock shown: the window stays on the screen.
TEST_F(DockScreenTest, ADockDockedAgainKeepsTheWindowOnItsScreen) {
  Open();
  window->move(840, 0);
  Settle();
  QDockWidget* status = Dock("Dock_ChipStatus");
  status->setFloating(true);
  status->show();
  Settle();
  ExpectOnItsScreen("floating");
  EXPECT_EQ(window->width(), 1076);
  status->setFloating(false);
  Settle();
  EXPECT_FALSE(status->isFloating());
  ExpectOnItsScreen("docked again");
  EXPECT_GE(window->width(), 1076 + status->width());
}

}  // namespace
}  // namespace rfreg::uitest
