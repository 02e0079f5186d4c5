// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document.h"

#include "model/startup.h"
#include "synth/synth.h"

namespace rfreg {

namespace {

// The calculator goes on before start-up: start-up types the frequency boxes, and
// their Change events fill the counters and the synthesizer fields.
Panel& Started(Panel& panel) {
  AttachCalculator(panel);
  StartUp(panel);
  return panel;
}

}  // namespace

Document::Document() : working_(Started(panel_)), history_(panel_) {}

bool Document::Open(const std::string& path, std::string* error) {
  if (!LoadConfigFile(panel_, config_, path, error)) return false;
  history_.Restart();
  return true;
}

}  // namespace rfreg
