// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the chip never edits the settings: every reading feature leaves the image,
// the lists, the boxes, the labels and the unsaved mark as it found them, whether the
// board answers or fails on the way.
#include <functional>

#include "tests/ops/ops_fixture.h"

namespace rfreg::testing {
namespace {

class SettingsKeptTest : public OpsTest {};

class NoCancel : public SweepProgress {
 public:
  void Progress(int, int) override {}
  bool Cancelled() override { return false; }
};

TEST_F(SettingsKeptTest, ReadingFeaturesLeaveTheSettingsAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<sim::Fault> faults;
    std::function<void(Operations&)> run;
  };
  NoCancel progress;
  const Case cases[] = {
      {"read status", {}, [](Operations& o) { o.ReadStatus(); }},
      {"read status, a Page A read refused", {{sim::Fault::Nak, "RC", 3}},
       [](Operations& o) { o.ReadStatus(); }},
      {"calibration sweep", {}, [&](Operations& o) { o.CalibrationSweep({470, 490}, progress); }},
      {"calibration sweep, a write refused", {{sim::Fault::Nak, "WC", 4}},
       [&](Operations& o) { o.CalibrationSweep({470}, progress); }},
      {"read ID", {}, [](Operations& o) { o.ReadId(); }},
      {"read RX FIFO", {}, [](Operations& o) { o.ReadRxFifo(); }},
      {"read main row 3", {}, [](Operations& o) { o.ReadRow(Group::Main, 3); }},
      {"read Page B row 3", {}, [](Operations& o) { o.ReadRow(Group::PageB, 3); }},
  };
  for (const bool dirty : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dirty ? ", unsaved" : ", saved"));
      sim::Board chip({.faults = c.faults});
      Document d;
      Panel& p = d.panel();
      RecordingHost h;
      Operations o(p, h);
      o.AutoScan({"sim"}, [&](const std::string& name) -> std::unique_ptr<SerialLink> {
        auto link = std::make_unique<SimLink>(chip);
        if (!link->Open(name)) return nullptr;
        return link;
      });
      ASSERT_TRUE(o.link().DeviceFound);
      p.SetText(p.Id("RF_freq_0"), "434.5");
      p.SetChecked(p.Id("Check_PLL4_15"), true);
      if (!dirty) p.MarkUnchanged();
      const SettingsSnapshot before = p.Snapshot();
      const int16_t dirtyBefore = p.ConfigDirty;
      c.run(o);
      EXPECT_TRUE(p.Snapshot() == before);
      EXPECT_EQ(p.image.MainReg[7], before.image.MainReg[7]);
      EXPECT_EQ(p.List(0).rows[7], before.rows[0][7]);
      EXPECT_EQ(p.ConfigDirty, dirtyBefore);
    }
  }
}

// A Page A row read keeps its page selected in the image, and the list shows it.
TEST_F(SettingsKeptTest, PageAReadShowsTheSelectedPageInTheList) {
  Connect();
  panel.MarkUnchanged();
  ops.ReadRow(Group::PageA, 15);
  EXPECT_EQ(panel.image.MainReg[7], 0xF000);
  EXPECT_EQ(panel.RegListValue[7], "F000");
  EXPECT_EQ(panel.List(0).rows[7], panel.RegListName[7] + "\t0xF000");
  EXPECT_EQ(panel.ConfigDirty, 0);
}

}  // namespace
}  // namespace rfreg::testing
