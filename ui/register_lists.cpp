// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/register_lists.h"

#include <QAbstractListModel>
#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "model/register_typing.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

namespace {

// Indexes the first dimension of `views_` and `kListNames`; kChip has no RegisterListModel, so
// `models_` holds only the first three.
enum Column { kRegister = 0, kWrite = 1, kRead = 2, kChip = 3 };

constexpr const char* kTabTitles[] = {"Main", "PageA", "PageB"};
// One name per Column value, in the same order.
constexpr const char* kListNames[] = {"List1", "List3", "List4", "ListChip"};
const QColor kRegisterText(192, 0, 0);
const QColor kUnknownText(128, 128, 128);
const QColor kDiffersText(160, 0, 0);
const QColor kDiffersBack(255, 222, 200);

// Where the value part of a "caption TAB 0xVALUE" row starts: past the widest
// caption that has a value.
int ValueColumnX(const Panel& panel, const QFontMetrics& fm) {
  // Measures the names of the slots that appear in any of the three lists, so the value column
  // starts at the same x on every tab.
  int widest = 0;
  for (int g = 0; g < 3; ++g) {
    const ListGroup& list = panel.List(g);
    for (int slot : list.rowSlots) {
      widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(
                                    panel.RegListName[static_cast<size_t>(slot)])));
    }
  }
  // Four spaces of gap between the widest caption and the value.
  return widest + fm.horizontalAdvance(QStringLiteral("    "));
}

// Draws the row text with its TAB as a column stop, as a list with tab stops would.
// A list column that asks for room for all its rows, and makes do with less.
class ListColumn : public QListView {
 public:
  ListColumn(int preferredHeight, QWidget* parent)
      : QListView(parent), preferredHeight_(preferredHeight) {}
  // The width is left to the base class; the height asks for every row, while the minimum height
  // set in BuildTab lets it shrink.
  QSize sizeHint() const override { return {QListView::sizeHint().width(), preferredHeight_}; }

 private:
  int preferredHeight_;
};

class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(int valueX, QObject* parent) : QStyledItemDelegate(parent), valueX_(valueX) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // initStyleOption fills in the row's text; it is kept and then cleared so the style paints
    // background, selection and focus without text, and the two parts are drawn by hand below.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const int tab = static_cast<int>(text.indexOf('\t'));
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    // With no widget there is no style to paint with, and the row is left blank.
    if (style == nullptr) return;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect r =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Without a TAB the whole text starts at the left edge; otherwise the caption does, and the
    // value starts valueX_ further right. With valueX_ 120, "Reg 0A\t0x1234" puts "0x1234" 120
    // pixels past the caption's start.
    if (tab < 0) {
      painter->drawText(r, flags, text);
    } else {
      painter->drawText(r, flags, text.left(tab));
      painter->drawText(r.adjusted(valueX_, 0, 0, 0), flags, text.mid(tab + 1));
    }
    painter->restore();
  }

 private:
  int valueX_;
};

}  // namespace

// Keeps no copy of the texts: every call reads the Panel's list group afresh, so RowUpdated only
// has to tell the view which row to repaint.
class RegisterListModel : public QAbstractListModel {
 public:
  RegisterListModel(const Panel& panel, int group, int column, QObject* parent)
      : QAbstractListModel(parent), panel_(panel), group_(group), column_(column) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(panel_.List(group_).rows.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const ListGroup& list = panel_.List(group_);
    const auto row = static_cast<size_t>(index.row());
    if (role == Qt::DisplayRole) {
      // The column picks which of the group's parallel text vectors this list shows.
      const std::vector<std::string>& texts = column_ == kRegister ? list.rows
                                              : column_ == kWrite  ? list.write
                                                                   : list.read;
      // A row past the end of a shorter write or read vector shows as empty rather than failing.
      return row < texts.size() ? QString::fromStdString(texts[row]) : QString();
    }
    // Only the register column gets a colour of its own; the others use the palette.
    if (role == Qt::ForegroundRole && column_ == kRegister) return kRegisterText;
    return {};
  }

  void RowUpdated(int row) {
    const QModelIndex i = index(row);
    // Only the display text is reported changed, for one row.
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
  }

 private:
  const Panel& panel_;
  int group_;
  int column_;
};

// The chip column: the cells the window computed, as they are.
class ChipListModel : public QAbstractListModel {
 public:
  // The row count is fixed here; the cells start as default ChipCells until SetCells.
  ChipListModel(int rows, QObject* parent) : QAbstractListModel(parent), cells_(rows) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(cells_.size())) return {};
    const ChipCell& cell = cells_[static_cast<size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        // A marker follows the text after one space.
        return cell.marker.empty() ? Q(cell.text) : Q(cell.text + " " + cell.marker);
      case Qt::ToolTipRole:
        return cell.toolTip.empty() ? QVariant() : QVariant(Q(cell.toolTip));
      case Qt::ForegroundRole:
        if (cell.state == ChipCellState::Unknown) return kUnknownText;
        if (cell.state == ChipCellState::Differs) return kDiffersText;
        return {};
      case Qt::BackgroundRole:
        return cell.state == ChipCellState::Differs ? QVariant(kDiffersBack) : QVariant();
      case Qt::FontRole: {
        // Only Differs (bold) and Unknown (italic) cells get a font of their own; the others keep
        // the view's.
        if (cell.state != ChipCellState::Differs && cell.state != ChipCellState::Unknown) return {};
        QFont font;
        font.setBold(cell.state == ChipCellState::Differs);
        font.setItalic(cell.state == ChipCellState::Unknown);
        return font;
      }
      default:
        return {};
    }
  }

  void SetCells(std::vector<ChipCell> cells) {
    // The incoming cells are cut or padded with default cells to the model's fixed row count, and
    // only cells that differ from the present ones are stored and reported, so an unchanged
    // refresh repaints nothing.
    cells.resize(cells_.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] == cells_[i]) continue;
      cells_[i] = std::move(cells[i]);
      const QModelIndex at = index(static_cast<int>(i));
      Q_EMIT dataChanged(at, at);
    }
  }

 private:
  std::vector<ChipCell> cells_;
};

RegisterLists::RegisterLists(Panel& panel, QWidget* parent) : QTabWidget(parent), panel_(panel) {
  setObjectName("SSTab4");
  for (int g = 0; g < 3; ++g) addTab(BuildTab(g), kTabTitles[g]);
  // While SelectionChanged moves the tab itself, `syncing_` keeps that move from being sent back
  // to the Panel.
  connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
    if (!syncing_) panel_.ShowListTab(tab);
  });
  SelectionChanged();
}

QWidget* RegisterLists::BuildTab(int group) {
  auto* page = new QWidget;
  page->setObjectName(QString("Frame20_%1").arg(group));
  const QFontMetrics fm(font());
  // valueX depends on all three groups, so it is the same on every tab.
  const int valueX = ValueColumnX(panel_, fm);
  const int markerWidth = fm.horizontalAdvance(QStringLiteral("Load")) + 20;
  // Unknown rows read "not yet known" in italics; a difference adds its marker in bold.
  QFont wide = font();
  wide.setBold(true);
  wide.setItalic(true);
  const QFontMetrics wideFm(wide);
  // Measured in bold italic, the widest style a chip cell can take, for the longer of the unknown
  // text and a value with its differs marker, plus 16 pixels.
  const int chipWidth =
      std::max(wideFm.horizontalAdvance(Q(kChipNotKnown)),
               wideFm.horizontalAdvance(Q(std::string("0x000000 ") + kChipDiffersMarker))) +
      16;
  const int registerWidth = valueX + fm.horizontalAdvance(QStringLiteral("0x000000")) + 24;
  const int rowHeight = fm.height() + 4;
  // The longest list fits without scrolling when there is room; on a small screen the
  // three columns scroll together, the last one showing the scroll bar.
  const int mostRows =
      std::max({RowCount(Group::Main), RowCount(Group::PageA), RowCount(Group::PageB)});
  // With at most 30 rows of height 20, listHeight is 606 and leastHeight min(606, 246) = 246; a
  // list of 10 such rows gets 206 for both.
  const int listHeight = mostRows * rowHeight + 6;
  constexpr int kLeastRows = 12;
  const int leastHeight = std::min(listHeight, kLeastRows * rowHeight + 6);

  auto* headers = new QHBoxLayout;
  headers->setSpacing(0);
  auto* registerHeader = new QLabel("Register");
  // The two header widths add up to registerWidth, so "Value" sits over the value column the
  // delegate draws.
  registerHeader->setFixedWidth(valueX + 6);
  headers->addWidget(registerHeader);
  auto* valueHeader = new QLabel("Value");
  valueHeader->setFixedWidth(registerWidth - valueX - 6);
  headers->addWidget(valueHeader);
  auto* chipHeader = new QLabel("Chip");
  chipHeader->setObjectName(QString("Label_Chip_%1").arg(group));
  chipHeader->setFixedWidth(chipWidth);
  // Built hidden or shown as the chip column is at this moment; ShowChipColumn changes it later.
  chipHeader->setVisible(chipShown_);
  headers->addWidget(chipHeader);
  chipHeaders_[group] = chipHeader;
  auto* loadHeader = new QLabel("Load /Read");
  headers->addWidget(loadHeader, 1);

  auto* lists = new QHBoxLayout;
  lists->setSpacing(0);
  // The chip column sits between the values and the Load/Read columns.
  for (const int column : {kRegister, kChip, kWrite, kRead}) {
    QListView* view = new ListColumn(listHeight, page);
    view->setObjectName(QString("%1_%2").arg(kListNames[column]).arg(group));
    if (column == kChip) {
      // The chip model holds one cell per row of this group's list.
      auto* model = new ChipListModel(RowCount(static_cast<Group>(group)), view);
      view->setModel(model);
      chipModels_[group] = model;
    } else {
      auto* model = new RegisterListModel(panel_, group, column, view);
      view->setModel(model);
      // Only the three text columns land here, so the first index stays below 3.
      models_[column][group] = model;
    }
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Load and Read rows show only the row an operation marks; a click runs it.
    view->setSelectionMode(column == kRegister ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::NoSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const bool last = column == kRead;
    view->setVerticalScrollBarPolicy(last ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setMinimumHeight(leastHeight);
    view->setMaximumHeight(listHeight);
    // Only the last column shows a scroll bar, so only it is widened by the bar's width.
    const int scrollBar = last ? view->verticalScrollBar()->sizeHint().width() : 0;
    const int width = column == kRegister ? registerWidth
                      : column == kChip   ? chipWidth
                                          : markerWidth;
    view->setFixedWidth(width + scrollBar);
    if (column == kRegister) view->setItemDelegate(new TabStopDelegate(valueX, view));
    if (column == kChip) {
      view->setFocusPolicy(Qt::NoFocus);
      view->setVisible(chipShown_);
    }
    lists->addWidget(view);
    views_[column][group] = view;
  }
  lists->addStretch(1);
  // Wheel scrolling in any column moves all of them, so rows stay side by side.
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      if (a == b) continue;
      connect(views_[a][group]->verticalScrollBar(), &QScrollBar::valueChanged,
              views_[b][group]->verticalScrollBar(), &QScrollBar::setValue);
    }
  }

  QListView* list1 = views_[kRegister][group];
  auto select = [this, group](const QModelIndex& index) {
    // While `syncing_` is set the selection is being changed from the Panel, and reporting it back
    // would repeat that change.
    if (!syncing_ && index.isValid()) panel_.SelectListRow(group, index.row());
  };
  connect(list1->selectionModel(), &QItemSelectionModel::currentChanged, this, select);
  // A click on the selected row selects it again (the page rows switch tabs each time).
  connect(list1, &QListView::clicked, this, select);
  list1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list1, &QWidget::customContextMenuRequested, this,
          [this, group](const QPoint& at) { ShowRowMenu(group, at); });
  connect(views_[kWrite][group], &QListView::clicked, this,
          [this, group](const QModelIndex& index) { Q_EMIT writeClicked(group, index.row()); });
  connect(views_[kRead][group], &QListView::clicked, this,
          [this, group](const QModelIndex& index) { Q_EMIT readClicked(group, index.row()); });

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(2);
  layout->addLayout(headers);
  layout->addLayout(lists);
  layout->addStretch(1);
  return page;
}

void RegisterLists::RowChanged(int slot) {
  for (int g = 0; g < 3; ++g) {
    const std::vector<int>& rowSlots = panel_.List(g).rowSlots;
    const auto it = std::find(rowSlots.begin(), rowSlots.end(), slot);
    if (it == rowSlots.end()) continue;
    // The slot's row in the first group that lists it; only the register column is told to
    // repaint, so the Load and Read columns keep their texts until repainted otherwise.
    models_[kRegister][g]->RowUpdated(static_cast<int>(it - rowSlots.begin()));
    return;
  }
}

void RegisterLists::SelectRow(QListView* view, int row) {
  QItemSelectionModel* sm = view->selectionModel();
  if (row < 0) {
    // A negative row clears the view, but only when something is selected or current, so repeated
    // calls send no selection signals.
    if (sm->hasSelection() || sm->currentIndex().isValid()) sm->clear();
    return;
  }
  const QModelIndex index = view->model()->index(row, 0);
  // A row that is already current and selected is left as it is, again to avoid needless signals.
  if (sm->currentIndex() == index && sm->isSelected(index)) return;
  sm->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void RegisterLists::SelectionChanged() {
  const Selection& sel = panel_.Sel();
  // The flag covers the tab change and every row selection below, so none of them is sent back to
  // the Panel.
  syncing_ = true;
  if (currentIndex() != sel.listTab) setCurrentIndex(sel.listTab);
  for (size_t g = 0; g < 3; ++g) {
    const int gi = static_cast<int>(g);
    SelectRow(views_[kRegister][gi], sel.selectedRow[g]);
    SelectRow(views_[kWrite][gi], sel.markedWriteRow[g]);
    SelectRow(views_[kRead][gi], sel.markedReadRow[g]);
  }
  syncing_ = false;
}

void RegisterLists::ShowRowMenu(int group, const QPoint& at) {
  QListView* list1 = views_[kRegister][group];
  const QModelIndex index = list1->indexAt(at);
  // The menu opens only over a row; a click below the last row shows nothing.
  if (!index.isValid()) return;
  const int row = index.row();
  const RegisterDesc* r = FindRegister(static_cast<Group>(group), row);
  QMenu menu(this);
  menu.setObjectName("mListRow");
  QAction* type = menu.addAction("&Type value...");
  type->setObjectName("mTypeValueRow");
  // Disabled while editing is off, when the row has no register, or when the register takes no
  // typed digits.
  type->setEnabled(editEnabled_ && r != nullptr && TypedDigits(*r) > 0);
  // exec blocks until the menu closes; the request goes out only if the entry itself was chosen.
  if (menu.exec(list1->viewport()->mapToGlobal(at)) == type) Q_EMIT typeValueRequested(group, row);
}

void RegisterLists::ShowChipColumn(bool shown) {
  chipShown_ = shown;
  for (int g = 0; g < 3; ++g) {
    views_[kChip][g]->setVisible(shown);
    chipHeaders_[g]->setVisible(shown);
  }
  // The chip column adds width to every tab, so the layout is asked to measure this widget again.
  updateGeometry();
}

void RegisterLists::SetChipCells(int group, std::vector<ChipCell> cells) {
  // A group outside 0 to 2 is ignored.
  if (group >= 0 && group < 3) chipModels_[group]->SetCells(std::move(cells));
}

void RegisterLists::SetBoardEnabled(bool enabled) {
  for (int g = 0; g < 3; ++g) {
    // Only the Load and Read columns are turned off; the register column stays usable.
    views_[kWrite][g]->setEnabled(enabled);
    views_[kRead][g]->setEnabled(enabled);
  }
}

}  // namespace rfreg::ui
