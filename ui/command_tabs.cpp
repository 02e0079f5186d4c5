// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_tabs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/command_buttons.h"
#include "ui/control_binder.h"

namespace rfreg::ui {

namespace {

// The calculator rows: caption, then the fractional-N and integer-N cells.
struct CalculatorRow {
  const char* caption;
  // A row's two cells are name_0 (fractional-N) and name_1 (integer-N), for example "RF_freq_1".
  const char* name;  // control or label array; cells are name_0 and name_1
  // True makes the row's cells editable binder controls. False makes them read-only result labels.
  bool input;
};

constexpr CalculatorRow kCalculatorRows[] = {
    {"Crystal Freq ", "crystal_freq", true},
    {"Compare Freq", "compare_freq", true},
    {"RF Freq", "RF_freq", true},
    {"R Counter ", "rcounter", false},
    {"N Counter", "ncounter", false},
};

// The synthesizer's working beside the counters: per column, what the registers make,
// in the labels that the document keeps up to date.
struct WorkingRow {
  const char* caption;
  const char* label;  // label array; cells are label_0 and label_1
};

constexpr WorkingRow kWorkingRows[] = {
    {"Synth (MHz)", "lbl_SynthFreq"},
    {"Error (Hz)", "lbl_SynthError"},
    {"Error (ppm)", "lbl_SynthPpm"},
    {"Step (Hz)", "lbl_SynthStep"},
};

// The width is the width of "201.333333333333" plus 8 pixels, so long results fit without the grid
// changing size. The text can be selected for copying.
QLabel* ResultLabel(QLabel* label) {
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(
      label->fontMetrics().horizontalAdvance(QStringLiteral("201.333333333333")) + 8);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

CommandTabs::CommandTabs(Panel& panel, ControlBinder& binder, QWidget* parent)
    : QTabWidget(parent), panel_(panel) {
  setObjectName("SSTab5");
  addTab(BuildFrequencyTab(binder), "Frequency Setup");
  addTab(BuildStrobeTab(), "Strobe Command");
  // Only changes made by the user reach the panel. While SelectionChanged sets the tab itself,
  // syncing_ stops the change from echoing back.
  connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
    if (!syncing_) panel_.ShowCommandTab(tab);
  });
  // This matches the tab to the panel's current selection right from the start.
  SelectionChanged();
}

QWidget* CommandTabs::BuildFrequencyTab(ControlBinder& binder) {
  auto* page = new QWidget;
  auto* frame = new QGroupBox(page);
  frame->setObjectName("FrameFreq");
  calculator_ = frame;
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->addWidget(new QLabel("(MHz)", frame), 0, 0);
  grid->addWidget(new QLabel("Franction-N", frame), 0, 1);
  grid->addWidget(new QLabel("Integer-N", frame), 0, 2);
  int row = 1;
  // Each row sits under its header row, at grid rows 1 to 5 in table order, with the cells in
  // columns 1 and 2.
  for (const CalculatorRow& r : kCalculatorRows) {
    grid->addWidget(new QLabel(r.caption, frame), row, 0);
    for (int i = 0; i < 2; ++i) {
      const std::string name = std::string(r.name) + "_" + std::to_string(i);
      QWidget* cell =
          r.input ? binder.Control(name, frame) : ResultLabel(binder.Label(name, frame));
      grid->addWidget(cell, row, 1 + i);
    }
    ++row;
  }
  // Column 3 stays empty as a 24-pixel gap. The TX deviation and the working take columns 4 to 6.
  grid->setColumnMinimumWidth(3, 24);
  grid->addWidget(new QLabel("TX Dev. Freq", frame), 1, 4);
  grid->addWidget(ResultLabel(binder.Label("lbl_TxDevFreq_0", frame)), 1, 5);
  grid->addWidget(new QLabel("(KHz)", frame), 1, 6);
  // The working fills the free cells under the TX deviation and its warnings the
  // lines under the grid, so that the tab keeps its size.
  grid->addLayout(BuildWorking(binder, frame), 2, 4, 4, 3);
  grid->setVerticalSpacing(3);
  // Column 7 takes all the spare width, so the filled columns keep their sizes.
  grid->setColumnStretch(7, 1);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setSpacing(2);
  frameLayout->addLayout(grid);
  frameLayout->addWidget(BuildWarnings(binder, frame));

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(frame);
  layout->addStretch(1);
  return page;
}

QLayout* CommandTabs::BuildWorking(ControlBinder& binder, QWidget* frame) {
  auto* working = new QGridLayout;
  working->setContentsMargins(0, 0, 0, 0);
  working->setVerticalSpacing(0);
  working->setHorizontalSpacing(8);
  working->addWidget(new QLabel("Fractional-N", frame), 0, 1, Qt::AlignRight);
  working->addWidget(new QLabel("Integer-N", frame), 0, 2, Qt::AlignRight);
  int row = 1;
  // Row 0 holds the column headers, so the four working rows fill rows 1 to 4, each with its _0
  // and _1 label.
  for (const WorkingRow& r : kWorkingRows) {
    working->addWidget(new QLabel(r.caption, frame), row, 0);
    for (int i = 0; i < 2; ++i) {
      QLabel* value = binder.Label(std::string(r.label) + "_" + std::to_string(i), frame);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // The width fits "000.000000", so updates do not shift the columns.
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000.000000")));
      working->addWidget(value, row, 1 + i);
    }
    ++row;
  }
  return working;
}

// The warnings take a fixed room of four lines under the grid, however many lines
// they wrap to: the boxes above never move while the user types into them.
QWidget* CommandTabs::BuildWarnings(ControlBinder& binder, QWidget* frame) {
  auto* room = new QWidget(frame);
  room->setObjectName("Area_SynthWarnings");
  auto* warnings = new QVBoxLayout(room);
  warnings->setContentsMargins(0, 0, 0, 0);
  warnings->setSpacing(0);
  for (int i = 0; i < 2; ++i) {
    QLabel* warning = binder.Label("lbl_SynthWarning_" + std::to_string(i), room);
    warning->setWordWrap(true);
    // As wide as the frame, never wider: the window keeps its size.
    warning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    warning->setStyleSheet("color: #a01010;");
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    warnings->addWidget(warning);
  }
  warnings->addStretch(1);
  // The height is four line spacings of the room's font, whatever the warnings hold.
  room->setFixedHeight(4 * room->fontMetrics().lineSpacing());
  return room;
}

QWidget* CommandTabs::BuildStrobeTab() {
  auto* page = new QWidget;
  auto* frame = new QGroupBox(page);
  frame->setObjectName("Frame9");
  auto* grid = new QGridLayout(frame);

  ports_ = new QComboBox(frame);
  ports_->setObjectName("Combo_comport");
  ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ports_->setMinimumContentsLength(12);
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(ports_);
  portRow->addWidget(MakeCommandButton("Cmd_AutoScan", frame));
  portRow->addStretch(1);
  portRow_ = portRow;
  grid->addLayout(portRow, 0, 0, 1, 4);

  for (int i = 0; i < 8; ++i) {
    // There are four per row: strobe 5 goes to row 2, column 1.
    grid->addWidget(MakeCommandButton("Cmd_Strobe_" + std::to_string(i), frame), 1 + i / 4, i % 4);
  }
  const char* chipButtons[] = {"Cmd_Reset", "Cmd_TxFIFORst", "Cmd_RxFIFORst"};
  // The reset buttons fill row 3, columns 0 to 2.
  for (int i = 0; i < 3; ++i) grid->addWidget(MakeCommandButton(chipButtons[i], frame), 3, i);
  grid->addWidget(MakeCommandButton("Cmd_loadall", frame), 4, 0);
  grid->addWidget(MakeCommandButton("Cmd_InitRF", frame), 4, 1);
  grid->setColumnStretch(4, 1);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(frame);
  layout->addStretch(1);
  return page;
}

void CommandTabs::SelectionChanged() {
  const int tab = panel_.Sel().commandTab;
  // Leaving early when the tab already matches means no currentChanged is sent. The guard is only
  // raised around a real change.
  if (currentIndex() == tab) return;
  syncing_ = true;
  setCurrentIndex(tab);
  syncing_ = false;
}

}  // namespace rfreg::ui
