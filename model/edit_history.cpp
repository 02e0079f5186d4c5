// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/edit_history.h"

namespace rfreg {

// A limit below 2 is raised to 2, so that a single committed edit still leaves the step before it
// to undo to.
EditHistory::EditHistory(Panel& panel, size_t limit)
    : panel_(panel), limit_(limit < 2 ? 2 : limit) {
  Restart();
}

void EditHistory::Restart() {
  steps_.assign(1, panel_.Snapshot());
  at_ = 0;
  saved_.reset();
  // Only a clean panel makes the first step the saved one; otherwise no step matches the disk, and
  // undoing never clears ConfigDirty.
  if (panel_.ConfigDirty == 0) saved_ = 0;
  openBox_ = -1;
  Changed();
}

void EditHistory::Edit(int control, const std::function<void()>& apply) {
  // Typing in box A and then editing B closes A's step before B's change is applied, so the two
  // never share a step.
  if (control != openBox_) Commit();
  apply();
  if (control >= 0 && control < panel_.ControlCount() &&
      panel_.At(control).kind == FieldKind::Text) {
    openBox_ = control;
    Changed();
  } else {
    Commit();
  }
}

void EditHistory::Commit() {
  openBox_ = -1;
  SettingsSnapshot now = panel_.Snapshot();
  // An edit that changes nothing adds no step and keeps whatever could be redone.
  if (now == steps_[at_]) return;
  // A new step drops every redo step; a saved step among them no longer exists.
  steps_.resize(at_ + 1);
  if (saved_ && *saved_ > at_) saved_.reset();
  steps_.push_back(std::move(now));
  at_ = steps_.size() - 1;
  // Past the limit the oldest step is dropped and every index shifts down by one; a saved step 0
  // is lost.
  if (steps_.size() > limit_) {
    steps_.erase(steps_.begin());
    --at_;
    if (saved_) saved_ = *saved_ == 0 ? std::optional<size_t>() : *saved_ - 1;
  }
  Changed();
}

void EditHistory::MarkSaved() {
  Commit();
  saved_ = at_;
  Changed();
}

bool EditHistory::CanUndo() const {
  // An open box counts as a change: comparing snapshots on every menu update is not worth it.
  return at_ > 0 || openBox_ >= 0;
}

bool EditHistory::Undo() {
  // Commit first, so an open box's typing becomes a step of its own and Undo goes back to before
  // it.
  Commit();
  if (at_ == 0) return false;
  MoveTo(at_ - 1);
  return true;
}

bool EditHistory::Redo() {
  Commit();
  if (at_ + 1 >= steps_.size()) return false;
  MoveTo(at_ + 1);
  return true;
}

void EditHistory::MoveTo(size_t step) {
  at_ = step;
  panel_.Restore(steps_[at_]);
  if (saved_ == at_) {
    panel_.MarkUnchanged();
  } else {
    panel_.MarkChanged();
  }
  Changed();
}

void EditHistory::Changed() {
  if (onChanged) onChanged();
}

}  // namespace rfreg
