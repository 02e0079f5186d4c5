// SPDX-License-Identifier: GPL-3.0-or-later
// Two settings files compared as the window and rfreg-cli diff compare them, and the
// second file's values taken into a Panel holding the first.
#include "compare/compare.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "config/config_file.h"
#include "document/document.h"

namespace rfreg {

// Rows match when their texts match and both can or both cannot be taken; the control's index is
// ignored, so kTake stands for any takeable row. The operator is defined in namespace rfreg, so
// argument-dependent lookup finds it for EXPECT_EQ on vectors of rows.
bool operator==(const DifferenceRow& a, const DifferenceRow& b) {
  return a.reg == b.reg && a.field == b.field && a.bits == b.bits && a.a == b.a && a.b == b.b &&
         (a.control >= 0) == (b.control >= 0);
}

// gtest calls PrintTo to show rows in failure messages, with "take" or "-" in place of the control
// index.
void PrintTo(const DifferenceRow& r, std::ostream* os) {
  *os << "{\"" << r.reg << "\", \"" << r.field << "\", \"" << r.bits << "\", \"" << r.a << "\", \""
      << r.b << "\", " << (r.control >= 0 ? "take" : "-") << "}";
}

namespace {

// Any value of 0 or above compares as takeable under the operator== above.
constexpr int kTake = 0;  // a row whose value can be taken
constexpr int kNone = -1;

class CompareFiles : public ::testing::Test {
 protected:
  CompareFiles() {
    std::string pattern = ::testing::TempDir() + "/rfreg-compare-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why a writable buffer from pattern.data() is
    // passed.
    dir_ = ::mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
  }
  ~CompareFiles() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The start-up settings with `edit` applied, saved as `name`.
  std::string File(const std::string& name, const std::function<void(Panel&)>& edit) {
    // A new Document starts from the start-up settings, so each file differs from them only by
    // `edit`.
    Document document;
    Panel& panel = document.panel();
    edit(panel);
    const std::string path = dir_ + "/" + name;
    std::string error;
    EXPECT_TRUE(WriteConfigFile(panel, path, &error)) << error;
    return path;
  }

  std::string dir_;
};

void Text(Panel& p, const char* control, const char* text) {
  p.SetText(p.Id(control), text);
}

struct Pair {
  const char* name;
  std::function<void(Panel&)> edit;  // what the second file has that the first has not
  std::vector<DifferenceRow> rows;
};

// A changed option gives a field row that can be taken plus a whole-register row that cannot. The
// frequency line also moves FP in [02] from 55296 to 58982, so one edit yields three rows.
const std::vector<Pair> kPairs = {
    {"identical", [](Panel&) {}, {}},
    {"one field",
     [](Panel& p) { p.SetOption(p.Id("Combo_RX1_7"), 6); },
     {{"[0A] Rx I", "ETH", "15,8:7", "1 \"1\"", "6 \"6\"", kTake},
      {"[0A] Rx I", "", "15:0", "0x1890", "0x9910", kNone}}},
    {"a byte page",
     [](Panel& p) { Text(p, "Text_PagePB9_3", "A5"); },
     {{"[PB09] CCM2", "Text_PagePB9_3", "", "00", "A5", kTake}}},
    {"the ID code",
     [](Panel& p) { Text(p, "Text_IDcode_7", "12"); },
     {{"ID Code & FIFO Control", "Text_IDcode_7", "", "00", "12", kTake}}},
    {"a frequency line",
     [](Panel& p) { Text(p, "RF_freq_0", "433.92"); },
     {{"[02] PLL II", "FP", "15:0", "55296", "58982", kTake},
      {"Frequency Setup", "RF_freq_0", "", "433.2", "433.92", kTake},
      {"[02] PLL II", "", "15:0", "0xD800", "0xE666", kNone}}},
};

TEST_F(CompareFiles, ListsEveryDifferenceAndTakesThem) {
  const std::string first = File("first.cfg", [](Panel&) {});
  Snapshot a;
  std::string error;
  ASSERT_TRUE(ReadSettingsFile(first, a, &error)) << error;
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    Snapshot b;
    // Each pair overwrites second.cfg; only `first` stays fixed across the loop.
    ASSERT_TRUE(ReadSettingsFile(File("second.cfg", pair.edit), b, &error)) << error;
    const Comparison c = Compare(a, b);
    EXPECT_EQ(DifferenceRows(c, a, b), pair.rows);

    // Taking every value of the second file into a Panel that holds the first leaves
    // nothing to differ.
    Document document;
    Panel& panel = document.panel();
    ASSERT_TRUE(LoadConfigFile(panel, document.config(), first, &error)) << error;
    // Once all of b's values are taken into a Panel holding the first file, a fresh snapshot must
    // compare the same as b.
    TakeAll(panel, b, c);
    EXPECT_TRUE(Compare(TakeSnapshot(panel), b).Same());
  }
}

TEST_F(CompareFiles, TakingOneValueIsAnEdit) {
  Snapshot b;
  std::string error;
  ASSERT_TRUE(ReadSettingsFile(File("b.cfg",
                                    [](Panel& p) {
                                      p.SetOption(p.Id("Combo_RX1_7"), 6);
                                      p.SetChecked(p.Id("Check_PLL4_15"), true);
                                    }),
                               b, &error))
      << error;
  Document document;
  Panel& panel = document.panel();
  // A fresh panel is unedited; taking one value counts as an edit and sets ConfigDirty to −1.
  ASSERT_EQ(panel.ConfigDirty, 0);
  TakeValue(panel, b, panel.Id("Combo_RX1_7"));
  EXPECT_EQ(panel.Get("Combo_RX1_7").option, 6);
  // The register listing is refreshed by the take: row 10, register 0A, now shows ETH = 6 as
  // 0x9910.
  EXPECT_EQ(panel.List(0).rows[10], "[0A] Rx I\t0x9910");
  EXPECT_EQ(panel.ConfigDirty, -1);
  // The other difference is still there.
  const Snapshot now = TakeSnapshot(panel);
  const Comparison left = Compare(now, b);
  EXPECT_EQ(DifferenceRows(left, now, b),
            (std::vector<DifferenceRow>{{"[04] PLL IV", "TXDBG", "15", "0", "1", kTake},
                                        {"[04] PLL IV", "", "15:0", "0x0620", "0x8620", kNone}}));
}

TEST_F(CompareFiles, AFileThatCannotBeReadIsReported) {
  Snapshot s;
  std::string error;
  EXPECT_FALSE(ReadSettingsFile(dir_ + "/missing.cfg", s, &error));
  // The message is the one rfreg-cli prints after its prefix for a missing file.
  EXPECT_EQ(error, "Cannot open \"" + dir_ + "/missing.cfg\": No such file or directory");
}

}  // namespace
}  // namespace rfreg
