// SPDX-License-Identifier: GPL-3.0-or-later
// Under a locale that writes a decimal comma the core computes, shows and stores
// exactly what it does under C: start-up, the calculator, a file saved and opened.
#include "tests/support/locale.h"

#include <string>

#include "config_fixture.h"

namespace rfreg {
namespace {

using testing::kCommaLocale;
using testing::ScopedLocale;

constexpr const char* kLabels[] = {"rcounter_0", "ncounter_0",      "rcounter_1",
                                   "ncounter_1", "lbl_TxDevFreq_0", "lbl_FIFO_0"};

// The file text and the labels: everything numeric the panel shows or stores.
std::string Shown(const Panel& panel) {
  std::string out = ConfigFileText(panel);
  for (const char* label : kLabels) out += std::string(label) + "=" + panel.Label(label) + "\n";
  return out;
}

class CommaLocale : public StartedPanel {
 protected:
  // Start-up, the calculator typed into, the file saved to `name` and opened again.
  std::string Scenario(const std::string& name) {
    Document startedDocument;
    Panel& started = startedDocument.panel();
    std::string seen = Shown(started);
    started.TypeText(started.Find("RF_freq_0"), "490.5");
    started.TypeText(started.Find("compare_freq_1"), "5");
    seen += Shown(started);
    std::string error;
    EXPECT_TRUE(WriteConfigFile(started, Path(name), &error)) << error;
    Document openedDocument;
    Panel& opened = openedDocument.panel();
    ConfigState& openedState = openedDocument.config();
    EXPECT_TRUE(LoadConfigFile(opened, openedState, Path(name), &error)) << error;
    return seen + Shown(opened);
  }
};

TEST_F(CommaLocale, StartUpAndCalculatorGiveTheValuesOfTheCLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  const ScopedLocale comma(kCommaLocale);
  Document d;
  Panel& p = d.panel();
  EXPECT_EQ(p.image.MainReg[0x02], 0xD800);
  EXPECT_EQ(p.Label("ncounter_0"), "33.84375");
  EXPECT_EQ(p.Label("lbl_TxDevFreq_0"), "100");
  const std::string head =
      "12.8,12\r\n12.8,12\r\n433.2,432\r\n00\r\n00\r\n00\r\n00\r\n00\r\n00\r\n00\r\n00\r\n"
      "32\r\n33\r\n55296\r\n";
  EXPECT_EQ(ConfigFileText(p).substr(0, head.size()), head);

  // N = 490.5 / 12.8 = 38.3203125: IP 38, FP 0.3203125 * 65536 = 20992.
  p.TypeText(p.Find("RF_freq_0"), "490.5");
  EXPECT_EQ(p.Label("ncounter_0"), "38.3203125");
  EXPECT_EQ(p.Get("Text_FP_0").text, "20992");
  EXPECT_EQ(p.image.MainReg[0x02], 20992);
  // R = 12 / 5 = 2.4 rounds to 2 for the integer-N column: RIC 1.
  p.TypeText(p.Find("compare_freq_1"), "5");
  EXPECT_EQ(p.Label("rcounter_1"), "2.4");
  EXPECT_EQ(p.Get("Text_PLL6_0").text, "1");
}

TEST_F(CommaLocale, StartUpCalculatorAndFileRoundTripAreThoseOfTheCLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  const std::string underC = Scenario("c.cfg");
  std::string underComma;
  {
    const ScopedLocale comma(kCommaLocale);
    underComma = Scenario("comma.cfg");
  }
  EXPECT_EQ(underComma, underC);
  EXPECT_EQ(Slurp(Path("comma.cfg")), Slurp(Path("c.cfg")));
}

}  // namespace
}  // namespace rfreg
