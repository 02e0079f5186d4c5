// SPDX-License-Identifier: GPL-3.0-or-later
// The register list tabs "Main", "PageA" and "PageB": per tab the Register/Value
// list (List1) and the "Load /Read" lists (List3, List4), row-aligned, read
// straight from the Panel's list groups.
#pragma once

#include <QTabWidget>
#include <array>

#include "model/panel.h"

class QListView;

namespace rfreg::ui {

class RegisterListModel;

class RegisterLists : public QTabWidget {
  Q_OBJECT
 public:
  RegisterLists(Panel& panel, QWidget* parent);

  void RowChanged(int slot);
  void SelectionChanged();
  // While a board operation runs, the Load and Read columns take no clicks.
  void SetBoardEnabled(bool enabled);

  QListView* View(int column, int group) const { return views_[column][group]; }

 Q_SIGNALS:
  void writeClicked(int group, int row);
  void readClicked(int group, int row);

 private:
  QWidget* BuildTab(int group);
  void SelectRow(QListView* view, int row);

  Panel& panel_;
  // [column][group]; column 0 = List1, 1 = List3, 2 = List4
  std::array<std::array<QListView*, 3>, 3> views_{};
  std::array<std::array<RegisterListModel*, 3>, 3> models_{};
  bool syncing_ = false;
};

}  // namespace rfreg::ui
