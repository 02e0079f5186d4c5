// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/register_frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "ui/command_buttons.h"
#include "ui/control_binder.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

namespace {

// The name beside a check box toggles it when clicked, as a check box's own text would.
class CheckName : public QLabel {
 public:
  // The box is only pointed to, not owned; it must outlive this label.
  CheckName(const QString& text, QAbstractButton* box, QWidget* parent)
      : QLabel(text, parent), box_(box) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left-button release still inside the label counts, so pressing and dragging off
    // cancels, and a disabled box is never toggled; the base handler runs in every case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        box_->isEnabled()) {
      box_->click();
    }
    QLabel::mouseReleaseEvent(event);
  }

 private:
  QAbstractButton* box_;
};

QString NameText(const FieldDesc& f) {
  // A second label line goes under the first: label "A" with label2 "B" gives "A\nB".
  return f.label2.empty() ? Q(f.label) : Q(f.label) + '\n' + Q(f.label2);
}

// Rows of bit label, control and name label; consecutive seed bits share one row.
void BuildFieldRows(const rfreg::Panel& panel, ControlBinder& binder, int reg, int rowHeight,
                    QGroupBox* box) {
  // `reg` must index the register table, and the panel's control ids run parallel to this
  // register's fields, one id per field at the same index.
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  const std::vector<int>& ids = panel.FieldControls(reg);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(2);
  int row = 0;
  // The loop advances the row, but `i` moves only inside the branches: a run of seed bits takes
  // all of its fields, any other field exactly one. Fields [seed, seed, seed, plain] give two
  // rows, the three seed controls side by side in row 0 and the plain field in row 1.
  for (size_t i = 0; i < r.fields.size(); ++row) {
    const FieldDesc& f = r.fields[i];
    grid->addWidget(new QLabel(Q(f.bitLabel), box), row, 0);
    if (f.seedBit) {
      auto* seeds = new QHBoxLayout;
      seeds->setSpacing(4);
      for (; i < r.fields.size() && r.fields[i].seedBit; ++i) {
        seeds->addWidget(binder.Control(ids[i], box));
      }
      seeds->addStretch(1);
      grid->addLayout(seeds, row, 1);
      // The row's bit label and name come from the first seed field of the run; the later ones add
      // only their controls.
      grid->addWidget(new QLabel(NameText(f), box), row, 2);
    } else {
      QWidget* control = binder.Control(ids[i], box);
      grid->addWidget(control, row, 1, Qt::AlignLeft);
      QLabel* name = nullptr;
      if (auto* check = qobject_cast<QCheckBox*>(control)) {
        name = new CheckName(NameText(f), check, box);
        // Only names beside check boxes get an object name, derived from their control's, so each
        // can be found from its box.
        name->setObjectName("Name_" + control->objectName());
      } else {
        name = new QLabel(NameText(f), box);
      }
      grid->addWidget(name, row, 2);
      ++i;
    }
    grid->setRowMinimumHeight(row, rowHeight);
  }
  // The FIFO label takes the row after the last field across the control and name columns; `row++`
  // keeps the stretch row below it.
  if (r.hook == RegHook::Fifo) grid->addWidget(binder.Label("lbl_FIFO_0", box), row++, 1, 1, 2);
  grid->setColumnStretch(2, 1);
  // The empty stretch row below takes the spare height, keeping the field rows packed at the top.
  grid->setRowStretch(row, 1);
}

void BuildByteRow(ControlBinder& binder, const RegisterDesc& r, QGroupBox* box) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  const BytePage& bytes = r.bytes;
  const int count = bytes.count;
  // Box indices run right to left: with 4 boxes, box 3 sits in column 0 and box 0 in column 3, the
  // highest byte leftmost.
  auto column = [count](int boxIndex) { return count - 1 - boxIndex; };
  // Texts over several boxes are centred on them; a text over one box starts at it.
  auto place = [&](const ByteSpan& s, int row) {
    // A span runs from its higher box `first` down to `last`; first 3, last 1 with 4 boxes spans 3
    // columns starting at column 0.
    const int span = s.first - s.last + 1;
    grid->addWidget(new QLabel(Q(s.text), box), row, column(s.first), 1, span,
                    span > 1 ? Qt::AlignHCenter : Qt::AlignLeft);
  };
  for (const ByteSpan& s : bytes.captions) place(s, 0);
  for (const ByteSpan& s : bytes.bitLabels) place(s, 2);
  for (int k = count - 1; k >= 0; --k) {
    QWidget* w = binder.Control(BoxName(bytes.boxes, k), box);
    for (const ByteSpan& s : bytes.captions) {
      // Each caption covering box k sets its tooltip, so where captions overlap the last one wins;
      // box 2 reads "bits 23:16".
      if (k > s.first || k < s.last) continue;
      w->setToolTip(
          QString("%1\nbyte %2, bits %3:%4").arg(Q(s.text)).arg(k).arg(8 * k + 7).arg(8 * k));
    }
    grid->addWidget(w, 1, column(k), Qt::AlignLeft);
  }
  // The column after the last box stretches, so the boxes keep their size and stay at the left.
  grid->setColumnStretch(count, 1);
  auto* outer = new QVBoxLayout(box);
  outer->addLayout(grid);
  outer->addStretch(1);
}

QWidget* BuildIdFifoFrame(ControlBinder& binder, QGroupBox* frame) {
  auto* idBox = new QGroupBox("ID Control", frame);
  idBox->setObjectName("Frame_IDControl");
  auto* idGrid = new QGridLayout(idBox);
  idGrid->addWidget(new QLabel("ID code (Hibyte ->lowbyte)", idBox), 0, 0, 1, 8);
  const BytePage& id = IdFifoRow().bytes;
  const int high = id.count - 1;
  for (int k = high; k >= 0; --k) {
    QWidget* w = binder.Control(BoxName(id.boxes, k), idBox);
    w->setToolTip(
        QString("ID code byte %1%2").arg(k).arg(k == high ? " (high byte, sent first)" : ""));
    // As in the byte rows, the high byte goes in column 0 and byte 0 in the last box column.
    idGrid->addWidget(w, 1, high - k);
  }
  auto* idButtons = new QHBoxLayout;
  idButtons->addWidget(MakeCommandButton("Cmd_ReadID", idBox));
  idButtons->addWidget(MakeCommandButton("Cmd_WriteID", idBox));
  idButtons->addStretch(1);
  idGrid->addLayout(idButtons, 2, 0, 1, 8);
  idGrid->setColumnStretch(8, 1);

  auto* fifoBox = new QGroupBox("FIFO Data Setting", frame);
  fifoBox->setObjectName("Frame_FIFOData");
  auto* fifo = new QVBoxLayout(fifoBox);
  for (const char* name : {"Cmd_FileLoadIn", "Cmd_WritetoFIFO", "Cmd_ReadFromFIFO"}) {
    fifo->addWidget(MakeCommandButton(name, fifoBox));
  }

  auto* row = new QHBoxLayout;
  row->addWidget(idBox, 0, Qt::AlignTop);
  row->addWidget(fifoBox, 0, Qt::AlignTop);
  row->addStretch(1);
  auto* outer = new QVBoxLayout(frame);
  outer->addLayout(row);
  outer->addStretch(1);
  return frame;
}

QWidget* BuildFrame(const rfreg::Panel& panel, ControlBinder& binder, int reg, int rowHeight) {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  auto* frame = new QGroupBox(Q(r.frameCaption));
  // Group 1 with number 5 gives "Frame1_5".
  frame->setObjectName(QString("Frame%1_%2").arg(static_cast<int>(r.group)).arg(r.number));
  // An ID/FIFO row uses its own layout whatever fields it has; otherwise byte boxes win over
  // fields, and a row with neither stays an empty frame.
  if (r.kind == RowKind::IdFifo) return BuildIdFifoFrame(binder, frame);
  if (!r.bytes.boxes.empty()) {
    BuildByteRow(binder, r, frame);
  } else if (!r.fields.empty()) {
    BuildFieldRows(panel, binder, reg, rowHeight, frame);
  }
  return frame;
}

}  // namespace

RegisterFrames::RegisterFrames(const rfreg::Panel& panel, ControlBinder& binder, QWidget* parent)
    : QStackedWidget(parent), panel_(panel) {
  static constexpr const char* kStackNames[] = {"SSTab1", "SSTab2", "SSTab3"};
  // The stacks are added in group order, so this widget's index for a stack equals its group
  // number.
  for (size_t g = 0; g < 3; ++g) {
    stacks_[g] = new QStackedWidget(this);
    stacks_[g]->setObjectName(kStackNames[g]);
    addWidget(stacks_[g]);
  }
  // Rows of check boxes as tall as rows of combo boxes, so the rows are evenly spaced.
  const int rowHeight = QComboBox().sizeHint().height();
  // The table is in slot order, so each stack's page index is the list row.
  const auto& table = RegisterTable();
  // Frames are appended to their group's stack in table order, so a register's page is its
  // position among its group's registers.
  for (size_t reg = 0; reg < table.size(); ++reg) {
    const auto g = static_cast<size_t>(table[reg].group);
    stacks_[g]->addWidget(BuildFrame(panel, binder, static_cast<int>(reg), rowHeight));
  }
  // The first selection is shown as soon as the frames exist.
  SelectionChanged();
}

void RegisterFrames::SelectionChanged() {
  const Selection& sel = panel_.Sel();
  // Each index is set only when it differs from the one showing, so a call after any selection
  // change leaves unchanged stacks alone.
  if (currentIndex() != sel.visibleFrames) setCurrentIndex(sel.visibleFrames);
  for (size_t g = 0; g < 3; ++g) {
    if (stacks_[g]->currentIndex() != sel.frameTab[g]) stacks_[g]->setCurrentIndex(sel.frameTab[g]);
  }
}

}  // namespace rfreg::ui
