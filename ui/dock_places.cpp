// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dock_places.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace rfreg::ui {
namespace {

// The layouts learn of a dock shown or moved as their requests are served.
void SettleLayouts() {
  for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The window's least width with its frame.
int LeastFrameWidth(const QMainWindow& window) {
  return window.minimumSizeHint().width() + window.frameGeometry().width() - window.width();
}

// The window's width before the View menu showed the dock: when the dock floats after
// all, the window goes back to it.
constexpr char kWidthBefore[] = "rfregWidthBeforeDock";

// `dock` over the window's side where it was docked, on the screen's free area.
void Float(QMainWindow& window, QDockWidget& dock, const QRect& free) {
  const QRect frame = window.frameGeometry();
  dock.setFloating(true);
  dock.resize(dock.size().boundedTo(free.size()));
  const int x = std::clamp(frame.x(), free.x(), free.x() + free.width() - dock.width());
  const int y = std::clamp(frame.y(), free.y(), free.y() + free.height() - dock.height());
  dock.move(x, y);
  SettleLayouts();
}

}  // namespace

void KeepWindowOnScreen(QMainWindow& window, QDockWidget& shown) {
  if (!window.isVisible() || window.isMaximized() || window.isFullScreen()) return;
  if (!shown.isVisible() || shown.isFloating()) return;
  const QVariant before = shown.property(kWidthBefore);
  shown.setProperty(kWidthBefore, QVariant());
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  SettleLayouts();
  const QRect free = screen->availableGeometry();
  const int margins = window.frameGeometry().width() - window.width();
  // Docked it needs more room than the screen has beside the window's own least width:
  // it floats instead, unless the window does not fit even without it.
  const QWidget* central = window.centralWidget();
  const int centralLeast = central != nullptr ? central->minimumSizeHint().width() : 0;
  int wanted = window.width();
  if (LeastFrameWidth(window) > free.width() && centralLeast + margins <= free.width()) {
    Float(window, shown, free);
    if (before.isValid()) wanted = before.toInt();
  }
  // The dock takes its room from the central area down to the window's least width; the
  // window is as wide as the screen at most, and moves back onto it.
  const int width =
      std::max(window.minimumSizeHint().width(), std::min(wanted, free.width() - margins));
  if (width != window.width()) window.resize(width, window.height());
  const QRect frame = window.frameGeometry();
  const int x = std::max(free.x(), std::min(frame.x(), free.x() + free.width() - frame.width()));
  const int y = std::max(free.y(), std::min(frame.y(), free.y() + free.height() - frame.height()));
  if (x != frame.x() || y != frame.y()) window.move(x, y);
}

void PlaceDock(QMainWindow& window, QDockWidget& dock) {
  dock.setAllowedAreas(Qt::AllDockWidgetAreas);
  dock.setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                   QDockWidget::DockWidgetFloatable);
  // The first dock takes the side of the lists; the others join it as tabs, so that
  // showing several does not squeeze the lists and frames between them.
  QDockWidget* first = nullptr;
  for (QDockWidget* other : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != &dock && window.dockWidgetArea(other) == Qt::LeftDockWidgetArea) {
      first = other;
      break;
    }
  }
  window.addDockWidget(Qt::LeftDockWidgetArea, &dock);
  if (first != nullptr) window.tabifyDockWidget(first, &dock);
  dock.hide();
  // The menu item is toggled before it shows the dock, and the window grows for it.
  QObject::connect(dock.toggleViewAction(), &QAction::toggled, &dock, [&window, &dock](bool on) {
    if (on) dock.setProperty(kWidthBefore, window.width());
  });
  // Shown or docked again, the dock widens the window by its own width: once the
  // layouts have taken it in, the window is brought back onto its screen.
  const auto keep = [&window, &dock] {
    QMetaObject::invokeMethod(
        &dock, [&window, &dock] { KeepWindowOnScreen(window, dock); }, Qt::QueuedConnection);
  };
  QObject::connect(&dock, &QDockWidget::visibilityChanged, &dock, [keep](bool visible) {
    if (visible) keep();
  });
  QObject::connect(&dock, &QDockWidget::topLevelChanged, &dock, [keep](bool floating) {
    if (!floating) keep();
  });
}

}  // namespace rfreg::ui
