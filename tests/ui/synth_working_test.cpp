// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's working under the calculator: what the registers make, and the
// warnings, shown without the window changing its size.
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

// Each test opens the window on command tab 0, where the calculator's labels are visible;
// ExpectWhole asserts that visibility first.
class SynthWorkingTest : public WindowFixture {
 protected:
  void SetUp() override {
    Open();
    panel.ShowCommandTab(0);
  }

  // The label shows all of its lines inside the calculator's frame.
  void ExpectWhole(const QString& name) {
    auto* label = Get<QLabel>(name);
    auto* frame = Get<QGroupBox>("FrameFreq");
    ASSERT_TRUE(label->isVisible()) << name.toStdString();
    // heightForWidth gives the height the wrapped text needs at the label's current width; a
    // shorter label would cut off lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name.toStdString();
    // The label's rectangle in the frame's coordinates; contentsRect leaves out the frame's border
    // and title area.
    const QRect inFrame(label->mapTo(frame, QPoint(0, 0)), label->size());
    EXPECT_TRUE(frame->contentsRect().contains(inFrame)) << name.toStdString();
  }
};

TEST_F(SynthWorkingTest, ShowsWhatTheRegistersMake) {
  EXPECT_EQ(Text("lbl_SynthFreq_0"), "433.200000");
  EXPECT_EQ(Text("lbl_SynthStep_0"), "195.3125");
  EXPECT_EQ(Text("lbl_SynthFreq_1"), "432.000000");
  EXPECT_EQ(Text("lbl_SynthWarning_0"), "");
  Type("RF_freq_0", "433.92");
  EXPECT_EQ(Text("lbl_SynthFreq_0"), "433.919922");
  // The result lies 433.92 − 433.919922 ≈ 0.000078 below the request in these units, shown as
  // -78.125, so the error is in Hz.
  EXPECT_EQ(Text("lbl_SynthError_0"), "-78.125");
  // Parts per million: 78.125 / 433,920,000 ≈ 0.18e-6.
  EXPECT_EQ(Text("lbl_SynthPpm_0"), "-0.18");
  EXPECT_EQ(Text("lbl_SynthWarning_0"), "");
}

TEST_F(SynthWorkingTest, WarningsFitTheWindow) {
  const QSize size = window->size();
  // Where the boxes are: a warning appearing while the user types must not move them.
  const auto places = [this] {
    std::vector<QPoint> at;
    for (const char* box : {"crystal_freq_0", "compare_freq_0", "RF_freq_0", "crystal_freq_1",
                            "compare_freq_1", "RF_freq_1"}) {
      at.push_back(Widget(box)->mapTo(window.get(), QPoint(0, 0)));
    }
    // The warnings area's height is stored as a point's y, so a change in that area's height also
    // fails the comparison.
    at.push_back(QPoint(0, Widget("Area_SynthWarnings")->height()));
    return at;
  };
  const std::vector<QPoint> before = places();
  Type("compare_freq_0", "1");
  Type("crystal_freq_0", "12");
  Type("RF_freq_0", "2416");
  Type("crystal_freq_1", "17.5");
  Type("compare_freq_1", "5");
  // Lets queued layout events run before anything is measured.
  QTest::qWait(0);
  EXPECT_EQ(Text("lbl_SynthFreq_0"), "368.000000");
  // 368 MHz against the 2416 MHz asked for: −2048 MHz, shown in Hz.
  EXPECT_EQ(Text("lbl_SynthError_0"), "-2048000000");
  EXPECT_EQ(Text("lbl_SynthWarning_0"),
            "Fractional-N: N = 2416 does not fit IP[8:0] (integer part up to 511): IP = 368 is "
            "used.");
  EXPECT_EQ(Text("lbl_SynthFreq_1"), "376.250000");
  EXPECT_EQ(Text("lbl_SynthWarning_1"),
            "Integer-N: Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is "
            "4.375 MHz, not 5 MHz. N = 86.4 is not whole: IA = 86 is used.");
  EXPECT_EQ(window->size(), size);
  EXPECT_EQ(places(), before);
  ExpectWhole("lbl_SynthWarning_0");
  ExpectWhole("lbl_SynthWarning_1");
  ExpectWhole("lbl_SynthStep_1");
}

}  // namespace
}  // namespace rfreg::uitest
