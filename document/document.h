// SPDX-License-Identifier: GPL-3.0-or-later
// One set of settings as every front end holds it: the Panel with the synthesizer
// calculator attached and the start-up sequence run, what loads of settings files
// remember, the synthesizer's working kept up to date in the Panel's labels
// ("lbl_SynthFreq_0", ...), and the undo history. Built ready to use, so that no
// front end can forget a step.
#pragma once

#include <string>

#include "config/config_file.h"
#include "model/edit_history.h"
#include "model/panel.h"
#include "synth/synth_working_display.h"

namespace rfreg {

class Document {
 public:
  // The start-up settings, unchanged (ConfigDirty 0), the working shown, and they are
  // the history's first step.
  Document();
  // The calculator, the working and the history keep references to the panel: the
  // document stays where it was built.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Panel& panel() { return panel_; }
  const Panel& panel() const { return panel_; }
  ConfigState& config() { return config_; }
  const ConfigState& config() const { return config_; }
  EditHistory& history() { return history_; }
  const EditHistory& history() const { return history_; }

  // Loads `path` as File > Open does (LoadConfigFile); the loaded settings start the
  // history afresh. A file that cannot be loaded changes nothing and fills `error`.
  [[nodiscard]] bool Open(const std::string& path, std::string* error);

 private:
  Panel panel_;
  ConfigState config_;
  SynthWorkingDisplay working_;
  EditHistory history_;
};

}  // namespace rfreg
