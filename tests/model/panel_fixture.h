// SPDX-License-Identifier: GPL-3.0-or-later
// A panel with every field at its start-up default (no calculator attached).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/panel.h"
#include "model/startup.h"

namespace rfreg {

// Each test gets a new Panel with the field defaults applied in the constructor, so every test
// starts from the same image.
class DefaultsPanel : public ::testing::Test {
 protected:
  DefaultsPanel() { ApplyFieldDefaults(panel); }

  // For an unknown name, Id records a failed expectation and still returns Find's -1, which is
  // then passed on to the panel call.
  int Id(const std::string& name) const {
    const int id = panel.Find(name);
    EXPECT_GE(id, 0) << name;
    return id;
  }
  void Text(const std::string& name, const std::string& text) { panel.SetText(Id(name), text); }
  void Check(const std::string& name, bool on) { panel.SetChecked(Id(name), on); }
  void Option(const std::string& name, int option) { panel.SetOption(Id(name), option); }
  const std::string& TextOf(const std::string& name) const { return panel.Get(name).text; }
  // These helpers read the image arrays directly by index, with no observer involved.
  int32_t Main(int a) const { return panel.image.MainReg[static_cast<size_t>(a)]; }
  int32_t PageA(int p) const { return panel.image.PageAReg[static_cast<size_t>(p)]; }
  int32_t PageB(int p) const { return panel.image.PageBReg[static_cast<size_t>(p)]; }

  Panel panel;
};

// Records the order of list rows rebuilt.
struct RowRecorder : PanelObserver {
  // Slots are kept in the order in which RowChanged was called.
  std::vector<int> slots;
  void RowChanged(int slot) override { slots.push_back(slot); }
};

}  // namespace rfreg
