// The tabs below the frames: "Frequency Setup" (the synthesizer calculator grid)
// and "Strobe Command" (port list, Auto Scan and the chip command buttons).
#pragma once

#include <QTabWidget>

#include "model/panel.h"

class QComboBox;

namespace rfreg::ui {

class ControlBinder;

class CommandTabs : public QTabWidget {
 public:
  CommandTabs(Panel& panel, ControlBinder& binder, QWidget* parent);

  void SelectionChanged();
  QComboBox* PortList() const { return ports_; }
  // The calculator grid of the "Frequency Setup" tab.
  QWidget* Calculator() const { return calculator_; }

 private:
  QWidget* BuildFrequencyTab(ControlBinder& binder);
  QWidget* BuildStrobeTab();

  Panel& panel_;
  QComboBox* ports_ = nullptr;
  QWidget* calculator_ = nullptr;
  bool syncing_ = false;
};

}  // namespace rfreg::ui
