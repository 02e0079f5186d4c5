// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a locale that writes a decimal comma (as QApplication sets it from
// the environment) shows and saves exactly what it does under C.
#include "tests/support/locale.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "config/config_file.h"
#include "document/document.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

using rfreg::testing::kCommaLocale;
using rfreg::testing::ScopedLocale;

// The file the core writes under C after the same typing.
std::string FileTextUnderC() {
  const ScopedLocale c("C");
  Document d;
  Panel& p = d.panel();
  p.TypeText(p.Find("RF_freq_0"), "490.5");
  p.TypeText(p.Find("compare_freq_1"), "5");
  return ConfigFileText(p);
}

class WindowLocaleTest : public WindowFixture {
 protected:
  QString Path(const char* name) const { return QDir(folder.path()).filePath(name); }
  QTemporaryDir folder;
};

TEST_F(WindowLocaleTest, StartUpCalculatorAndFileAreThoseOfTheCLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  ASSERT_TRUE(folder.isValid());
  const std::string expectedFile = FileTextUnderC();
  const ScopedLocale comma(kCommaLocale);
  Open();
  EXPECT_EQ(Row(1, 0, 2), "[02] PLL II\t0xD800");
  EXPECT_EQ(Text("ncounter_0"), "33.84375");
  EXPECT_EQ(Text("lbl_TxDevFreq_0"), "100");

  Type("RF_freq_0", "490.5");
  Type("compare_freq_1", "5");
  EXPECT_EQ(Text("ncounter_0"), "38.3203125");
  EXPECT_EQ(Text("rcounter_1"), "2.4");
  EXPECT_EQ(Text("Text_FP_0"), "20992");
  EXPECT_EQ(Row(1, 0, 2), "[02] PLL II\t0x5200");

  {
    DialogScript save;
    save.Then(DialogScript::ChooseFile(Path("w.cfg")));
    Action("mSaveas")->trigger();
  }
  QFile file(Path("w.cfg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), expectedFile);

  Type("RF_freq_0", "433.2");
  EXPECT_EQ(Row(1, 0, 2), "[02] PLL II\t0xD800");
  {
    DialogScript open;
    open.Then(DialogScript::ChooseFile(Path("w.cfg")));
    Action("mOpen")->trigger();
  }
  EXPECT_EQ(Text("ncounter_0"), "38.3203125");
  EXPECT_EQ(Row(1, 0, 2), "[02] PLL II\t0x5200");
  EXPECT_EQ(ConfigFileText(panel), expectedFile);
}

// A decimal comma typed or pasted into a frequency box is its point, whatever the
// locale: 12,8 MHz is the start-up 12.8 MHz, never 128 MHz.
class DecimalCommaTest : public WindowLocaleTest {
 protected:
  void TypeAndPasteCommas() {
    Open();
    const std::string rcounter = Text("rcounter_0");
    const std::string row6 = Row(1, 0, 6);
    Type("crystal_freq_0", "12,8");
    EXPECT_EQ(Text("crystal_freq_0"), "12.8");
    EXPECT_EQ(Text("rcounter_0"), rcounter);
    EXPECT_EQ(Row(1, 0, 6), row6);

    auto* box = Get<QLineEdit>("RF_freq_0");
    Type("RF_freq_0", "");
    QGuiApplication::clipboard()->setText("433,92");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text("RF_freq_0"), "433.92");
    EXPECT_EQ(panel.Get("RF_freq_0").text, "433.92");
  }
};

TEST_F(DecimalCommaTest, UnderC) {
  const ScopedLocale c("C");
  TypeAndPasteCommas();
}

TEST_F(DecimalCommaTest, UnderACommaLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  const ScopedLocale comma(kCommaLocale);
  TypeAndPasteCommas();
}

}  // namespace
}  // namespace rfreg::uitest
