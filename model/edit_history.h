// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo over the user's changes to the settings. Each step is the whole
// settings snapshot after a change: a click, a choice, everything typed into one box,
// or what a board operation changed. An opened file starts the history afresh
// (Restart). ConfigDirty follows the steps: back at the step last saved or opened,
// nothing is unsaved.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "model/panel.h"

namespace rfreg {

class EditHistory {
 public:
  // The panel's present state is the first step; it counts as saved when ConfigDirty is 0.
  explicit EditHistory(Panel& panel, size_t limit = 200);

  // Forgets every step: the panel's present state is the first one (after an Open, the
  // saved one).
  void Restart();
  // A user's edit of control `control`: typing goes on in the same box as one step;
  // any other edit closes the open step first, and a click or choice is a step of its own.
  void Edit(int control, const std::function<void()>& apply);
  // Closes the open step: the settings as they are now become a step when they differ
  // from the last one.
  void Commit();
  // The present state is the one on disk (after a Save).
  void MarkSaved();

  bool CanUndo() const;
  // Not while a box is being typed into: its step replaces what could be redone.
  bool CanRedo() const { return openBox_ < 0 && at_ + 1 < steps_.size(); }
  bool Undo();
  bool Redo();

  size_t Steps() const { return steps_.size(); }
  // Called whenever CanUndo or CanRedo may have changed.
  std::function<void()> onChanged;

 private:
  void MoveTo(size_t step);
  void Changed();

  Panel& panel_;
  size_t limit_;
  std::vector<SettingsSnapshot> steps_;
  size_t at_ = 0;
  std::optional<size_t> saved_;
  int openBox_ = -1;  // the text box being typed into, its step still open
};

}  // namespace rfreg
