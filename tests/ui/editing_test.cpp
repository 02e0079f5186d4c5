// SPDX-License-Identifier: GPL-3.0-or-later
// Field edits made on the widgets reach the register lists; key filters and
// typed-length limits; list selection brings frames to the front.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class EditingTest : public WindowFixture {
 protected:
  void SetUp() override { Open(); }
};

TEST_F(EditingTest, CheckBoxClickUpdatesItsRow) {
  ClickRow(1, 0, 4);
  auto* box = Get<QCheckBox>("Check_PLL4_15");
  ASSERT_TRUE(box->isVisible());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x8620");
  EXPECT_EQ(panel.ConfigDirty, -1);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x0620");
}

TEST_F(EditingTest, ComboChoiceUpdatesItsRow) {
  ClickRow(1, 0, 10);
  auto* eth = Get<QComboBox>("Combo_RX1_7");
  // ETH from 1 to 5: bits 8:7 stay 01 and bit 15 is set.
  for (int i = 0; i < 4; ++i) QTest::keyClick(eth, Qt::Key_Down);
  EXPECT_EQ(eth->currentText().toStdString(), "5");
  EXPECT_EQ(Row(1, 0, 10), "[0A] Rx I\t0x9890");
}

TEST_F(EditingTest, TypedTextUpdatesItsRow) {
  struct Case {
    const char* box;
    const char* typed;
    int group, row;
    const char* shown;
    const char* rowText;
  };
  const Case cases[] = {
      {"Text_SDR", "5", 0, 0, "5", "[00] System clock\t0x0A20"},
      // Above the field's maximum: the core puts in the maximum.
      {"Text_ADC_0", "300", 0, 12, "255", "[0C] ADC\t0x00FF"},
      {"Text_PagePB14_16", "1", 2, 14, "1", "[PB0E] BTN_CMD      0x010000"},
      // At most five typed characters; 12345 fits in MC[14:0].
      {"Text_MC_0", "123456", 0, 3, "12345", "[03] PLL III\t0x3039"},
  };
  for (const Case& c : cases) {
    ClickRow(1, c.group, c.row);
    Type(c.box, c.typed);
    EXPECT_EQ(Text(c.box), c.shown) << c.box;
    EXPECT_EQ(Row(1, c.group, c.row), c.rowText) << c.box;
  }
}

TEST_F(EditingTest, FrequencyBoxRunsTheCalculator) {
  ClickRow(1, 0, 1);
  // 435.2 / 12.8 = 34: IP 34 goes to 0x01, the fraction 0 to 0x02. The letter is dropped.
  Type("RF_freq_0", "43e5.2");
  EXPECT_EQ(Text("RF_freq_0"), "435.2");
  EXPECT_EQ(Text("ncounter_0"), "34");
  EXPECT_EQ(Row(1, 0, 1), "[01] PLL I\t0x0022");
  EXPECT_EQ(Row(1, 0, 2), "[02] PLL II\t0x0000");
  EXPECT_EQ(Text("Text_IP_0"), "34");
}

TEST_F(EditingTest, KeyFiltersOfTheByteAndFrequencyBoxes) {
  struct Case {
    const char* box;
    int listRow;  // main list row that shows the box's frame
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"Text_IDcode_7", 16, "a", "A"},
      {"Text_IDcode_7", 16, "g-f", "F"},
      {"Text_IDcode_0", 16, "1bc", "1B"},  // two characters at most
      {"compare_freq_1", 0, "1-2.5x", "12.5"},
  };
  for (const Case& c : cases) {
    ClickRow(1, 0, c.listRow);
    Type(c.box, c.typed);
    EXPECT_EQ(Text(c.box), c.shown) << c.box << " typed " << c.typed;
    EXPECT_EQ(panel.Get(c.box).text, c.shown) << c.box;
  }
  // The byte boxes of Page B use the same filter.
  ClickRow(1, 2, 12);
  Type("Text_PagePB12_0", "zE5");
  EXPECT_EQ(Text("Text_PagePB12_0"), "E5");
}

TEST_F(EditingTest, ProgramTextIsNotCutToTheTypingLimit) {
  // IP is a three-character box; the calculator may write four digits into it.
  Type("RF_freq_0", "30924.8");
  EXPECT_EQ(Text("Text_IP_0"), "2416");
}

TEST_F(EditingTest, PageRowsOfTheMainListOpenThePageLists) {
  struct Case {
    int row;
    int listTab;
    const char* stack;
    const char* frame;
    const char* caption;
  };
  const Case cases[] = {
      {8, 1, "SSTab2", "Frame1_0", "Tx I"},
      {9, 2, "SSTab3", "Frame2_0", "Tx II"},
  };
  for (const Case& c : cases) {
    Get<QTabWidget>("SSTab4")->setCurrentIndex(0);
    ClickRow(1, 0, c.row);
    EXPECT_EQ(Get<QTabWidget>("SSTab4")->currentIndex(), c.listTab);
    EXPECT_TRUE(Widget(c.stack)->isVisible());
    EXPECT_FALSE(Widget("SSTab1")->isVisible());
    auto* frame = Get<QGroupBox>(c.frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->title().toStdString(), c.caption);
  }
}

TEST_F(EditingTest, EditOnAnotherFrameBringsItsRegisterToTheFront) {
  ClickRow(1, 0, 7);
  // The calculator rebuilds register 0x02 last, so its frame comes to the front.
  Type("RF_freq_1", "433");
  EXPECT_EQ(Get<QStackedWidget>("SSTab1")->currentIndex(), 2);
  EXPECT_TRUE(Widget("Frame0_2")->isVisible());
  EXPECT_FALSE(Widget("Frame0_7")->isVisible());
}

TEST_F(EditingTest, WhiteningSeedBoxesShareOneRow) {
  ClickRow(1, 1, 14);
  auto* low = Get<QCheckBox>("Check_Code_7");
  auto* high = Get<QCheckBox>("Check_Code_13");
  EXPECT_EQ(low->y(), high->y());
  EXPECT_LT(high->x(), low->x());
  const int before = panel.image.PageAReg[14];
  QTest::mouseClick(high, Qt::LeftButton);
  EXPECT_EQ(panel.image.PageAReg[14] ^ before, 1 << 13);
}

}  // namespace
}  // namespace rfreg::uitest
