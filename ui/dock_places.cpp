// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dock_places.h"

#include <QDockWidget>
#include <QMainWindow>

namespace rfreg::ui {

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
}

}  // namespace rfreg::ui
