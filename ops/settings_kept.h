// SPDX-License-Identifier: GPL-3.0-or-later
// The settings as a reading feature found them, put back when it ends. The status
// read and the calibration sweep select pages and run Init. RF on the way; none of
// that may stay behind in the image, the lists, the boxes or the unsaved mark.
#pragma once

#include <cstdint>

#include "model/panel.h"

namespace rfreg {

class SettingsKept {
 public:
  explicit SettingsKept(Panel& panel)
      : panel_(panel), saved_(panel.Snapshot()), dirty_(panel.ConfigDirty) {}
  ~SettingsKept() { Restore(); }
  SettingsKept(const SettingsKept&) = delete;
  SettingsKept& operator=(const SettingsKept&) = delete;

  // Puts the settings back now; the end of the scope then has nothing left to do.
  void Restore() {
    if (panel_.Snapshot() != saved_) panel_.Restore(saved_);
    if (panel_.ConfigDirty == dirty_) return;
    if (dirty_ == 0) {
      panel_.MarkUnchanged();
    } else {
      panel_.MarkChanged();
    }
  }

 private:
  Panel& panel_;
  const SettingsSnapshot saved_;
  const int16_t dirty_;
};

}  // namespace rfreg
