// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a locale that writes a decimal comma (as QApplication sets it from
// the environment) shows and saves exactly what it does under C.
#include "tests/support/locale.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "config/config_file.h"
#include "model/startup.h"
#include "synth/synth.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

using rfreg::testing::kCommaLocale;
using rfreg::testing::ScopedLocale;

// The file the core writes under C after the same typing.
std::string FileTextUnderC() {
  const ScopedLocale c("C");
  Panel p;
  AttachCalculator(p);
  StartUp(p);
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

}  // namespace
}  // namespace rfreg::uitest
