// SPDX-License-Identifier: GPL-3.0-or-later
// The register frames, one per list row, built from the register tables: per
// field a bit label, the control and the name label, plus the few special
// layouts (whitening-seed row, byte-box rows, the ID code and FIFO frame).
// Three stacks (main, Page A, Page B) lie on top of each other; the Panel's
// selection says which stack and which frame are in front.
#pragma once

#include <QStackedWidget>
#include <array>

#include "model/panel.h"

namespace rfreg::ui {

class ControlBinder;

class RegisterFrames : public QStackedWidget {
 public:
  RegisterFrames(const rfreg::Panel& panel, ControlBinder& binder, QWidget* parent);

  void SelectionChanged();
  QStackedWidget* Stack(int group) const { return stacks_[static_cast<size_t>(group)]; }

 private:
  const rfreg::Panel& panel_;
  std::array<QStackedWidget*, 3> stacks_{};
};

}  // namespace rfreg::ui
