// SPDX-License-Identifier: GPL-3.0-or-later
// The tabs below the frames: "Frequency Setup" (the synthesizer calculator grid with
// the working of what the registers really make) and "Strobe Command" (port list,
// Auto Scan and the chip command buttons).
#pragma once

#include <QTabWidget>
#include <memory>

#include "model/panel.h"

class QComboBox;
class QHBoxLayout;
class QLayout;

namespace rfreg::ui {

class ControlBinder;

class CommandTabs : public QTabWidget {
 public:
  CommandTabs(Panel& panel, ControlBinder& binder, QWidget* parent);

  void SelectionChanged();
  QComboBox* PortList() const { return ports_; }
  // The port list, Auto Scan and what else works on the ports.
  QHBoxLayout* PortRow() const { return portRow_; }
  // The calculator grid of the "Frequency Setup" tab.
  QWidget* Calculator() const { return calculator_; }

 private:
  QWidget* BuildFrequencyTab(ControlBinder& binder);
  QLayout* BuildWorking(ControlBinder& binder, QWidget* frame);
  QWidget* BuildWarnings(ControlBinder& binder, QWidget* frame);
  QWidget* BuildStrobeTab();

  Panel& panel_;
  QComboBox* ports_ = nullptr;
  QHBoxLayout* portRow_ = nullptr;
  QWidget* calculator_ = nullptr;
  bool syncing_ = false;
};

}  // namespace rfreg::ui
