// SPDX-License-Identifier: GPL-3.0-or-later
// The register list tabs "Main", "PageA" and "PageB": per tab the Register/Value
// list (List1) and the "Load /Read" lists (List3, List4), row-aligned, read
// straight from the Panel's list groups. Between them, hidden until asked for, the
// chip column (ListChip) shows what the chip was last seen to hold.
#pragma once

#include <QTabWidget>
#include <array>
#include <vector>

#include "model/panel.h"
#include "ops/chip_column.h"

class QLabel;
class QListView;

namespace rfreg::ui {

class ChipListModel;
class RegisterListModel;

class RegisterLists : public QTabWidget {
  Q_OBJECT
 public:
  RegisterLists(Panel& panel, QWidget* parent);

  void RowChanged(int slot);
  void SelectionChanged();
  // While a board operation runs, the Load and Read columns take no clicks.
  void SetBoardEnabled(bool enabled);

  // While a board operation runs, a value cannot be typed into a row either.
  void SetEditEnabled(bool enabled) { editEnabled_ = enabled; }

  // The chip column: shown or not (it widens the lists), and its cells per group.
  void ShowChipColumn(bool shown);
  bool ChipColumnShown() const { return chipShown_; }
  void SetChipCells(int group, std::vector<ChipCell> cells);

  // column 0 = List1, 1 = List3, 2 = List4, 3 = the chip column
  QListView* View(int column, int group) const { return views_[column][group]; }

 Q_SIGNALS:
  void writeClicked(int group, int row);
  void readClicked(int group, int row);
  // "Type value..." from a row's context menu.
  void typeValueRequested(int group, int row);

 private:
  QWidget* BuildTab(int group);
  void SelectRow(QListView* view, int row);
  void ShowRowMenu(int group, const QPoint& at);

  Panel& panel_;
  // [column][group]
  std::array<std::array<QListView*, 3>, 4> views_{};
  std::array<std::array<RegisterListModel*, 3>, 3> models_{};
  std::array<ChipListModel*, 3> chipModels_{};
  std::array<QLabel*, 3> chipHeaders_{};
  bool syncing_ = false;
  bool chipShown_ = false;
  bool editEnabled_ = true;
};

}  // namespace rfreg::ui
