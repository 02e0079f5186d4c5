// SPDX-License-Identifier: GPL-3.0-or-later
// File > Compare with... and File > Export... on the offscreen window.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "config/config_file.h"
#include "document/document.h"
#include "export/exports.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

// Each test gets a window opened by the base fixture and a fresh temporary folder; Path names
// files inside that folder, so nothing the tests write lands in the working folder.
class SettingsExchangeTest : public WindowFixture {
 protected:
  void SetUp() override {
    // A fatal failure here stops the test before its body runs, since every path in it would point
    // into a folder that does not exist.
    ASSERT_TRUE(folder.isValid());
    Open();
  }
  std::string Path(const char* name) const {
    // QDir::filePath joins the folder and the name, so a name such as "folder/bare.json" gives a
    // path in a subfolder.
    return QDir(folder.path()).filePath(name).toStdString();
  }

  // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
  QTemporaryDir folder;
};

// The rows of the comparison table, cells joined by " | ".
std::vector<std::string> TableRows(QDialog* dialog) {
  std::vector<std::string> rows;
  auto* table = dialog->findChild<QTableWidget*>("compareTable");
  // A dialog without the table, such as the file chooser, yields no rows rather than a null
  // dereference.
  if (table == nullptr) return rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < table->columnCount(); ++c) {
      // The separator goes only between cells, so an empty middle cell shows as "|  |", as in the
      // register rows below.
      row += (c ? " | " : "") + table->item(r, c)->text().toStdString();
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(SettingsExchangeTest, CompareTakesTheFilesValueForTheChosenRow) {
  {
    Document document;
    Panel& other = document.panel();
    // The second document differs in one combo and one check box; the inner scope writes it to
    // other.cfg and destroys it before the window reads the file.
    other.SetOption(other.Id("Combo_RX1_7"), 6);
    other.SetChecked(other.Id("Check_PLL4_15"), true);
    std::string error;
    ASSERT_TRUE(WriteConfigFile(other, Path("other.cfg"), &error)) << error;
  }
  std::vector<std::string> before, after;
  // Starts true, so the EXPECT_FALSE below fails if the comparison step never ran.
  bool takeEnabledBeforeChoice = true;
  DialogScript dialogs;
  // The script answers dialogs in order: the file chooser gets other.cfg, then the comparison
  // dialog is read, edited and closed.
  dialogs.Then(DialogScript::ChooseFile(QString::fromStdString(Path("other.cfg"))))
      .Then([&](QDialog* dialog) {
        before = TableRows(dialog);
        auto* take = dialog->findChild<QPushButton*>("compareTake");
        takeEnabledBeforeChoice = take->isEnabled();
        // The ETH row.
        dialog->findChild<QTableWidget*>("compareTable")->selectRow(1);
        take->click();
        after = TableRows(dialog);
        // Rejecting only closes the dialog; the value taken has already been applied to the
        // window.
        dialog->reject();
      });
  Action("mCompare")->trigger();

  ASSERT_EQ(dialogs.Seen().size(), 2u);
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Compare with");
  EXPECT_EQ(dialogs.Seen()[1].title.toStdString(), "Compare with other.cfg");
  EXPECT_TRUE(dialogs.Seen()[1].labels.contains(
      "4 differences from other.cfg: the current value, then the file's."));
  EXPECT_EQ(before, (std::vector<std::string>{
                        "[04] PLL IV | TXDBG | 15 | 0 | 1",
                        "[0A] Rx I | ETH | 15,8:7 | 1 \"1\" | 6 \"6\"",
                        "[04] PLL IV |  | 15:0 | 0x0620 | 0x8620",
                        "[0A] Rx I |  | 15:0 | 0x1890 | 0x9910",
                    }));
  EXPECT_FALSE(takeEnabledBeforeChoice);
  // Taking the ETH value also settles register 0A, so its register row goes with the field row,
  // leaving the two PLL IV rows.
  EXPECT_EQ(after, (std::vector<std::string>{
                       "[04] PLL IV | TXDBG | 15 | 0 | 1",
                       "[04] PLL IV |  | 15:0 | 0x0620 | 0x8620",
                   }));
  // An edit like any other: the control, the register list and the dirty flag follow.
  EXPECT_EQ(Get<QComboBox>("Combo_RX1_7")->currentText().toStdString(), "6");
  // Register 0A now holds the file's 0x9910, since ETH was its only difference; 04 keeps 0x0620
  // because its check box was not taken.
  EXPECT_EQ(Row(1, 0, 10), "[0A] Rx I\t0x9910");
  EXPECT_EQ(Row(1, 0, 4), "[04] PLL IV\t0x0620");
  EXPECT_EQ(panel.ConfigDirty, -1);
  // The file was not opened.
  EXPECT_EQ(window->windowTitle().toStdString(), std::string(kLabelName) + "[*]");
}

TEST_F(SettingsExchangeTest, ExportWritesTheChosenFormatOrSaysWhyNot) {
  // Returns a dialog step that picks the format by combo index, types the path and queues the Ok
  // click, so the step returns before the export runs.
  auto fill = [](int format, const std::string& path) {
    return [format, path](QDialog* dialog) {
      dialog->findChild<QComboBox*>("exportFormat")->setCurrentIndex(format);
      dialog->findChild<QLineEdit*>("exportFile")->setText(QString::fromStdString(path));
      // Clicked from the event loop: a message box it opens gets its own answer.
      QPushButton* ok =
          dialog->findChild<QDialogButtonBox*>("exportButtons")->button(QDialogButtonBox::Ok);
      QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
    };
  };
  // A subfolder whose path, given as the export file, must be refused as not a regular file.
  QDir(folder.path()).mkdir("folder");
  {
    DialogScript dialogs;
    // The first export is refused, the message box is answered Ok, and the export dialog opens
    // again, this time writing settings.csv with format index 2.
    dialogs.Then(fill(2, Path("folder")))
        .Then(DialogScript::Press(QMessageBox::Ok))
        .Then(fill(2, Path("settings.csv")));
    Action("mExport")->trigger();

    // The export dialog, the refusal's message box and the export dialog again.
    ASSERT_EQ(dialogs.Seen().size(), 3u);
    EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Export");
    EXPECT_EQ(dialogs.Seen()[1].text.toStdString(),
              "Cannot write \"" + Path("folder") + "\": not a regular file");
  }
  QFile file(QString::fromStdString(Path("settings.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Format index 2 writes exactly the CSV text of a snapshot of the current panel.
  EXPECT_EQ(file.readAll().toStdString(), CsvText(TakeSnapshot(panel)));
  EXPECT_EQ(panel.Status(), "Exported to " + Path("settings.csv"));

  // A bare name goes into the folder the dialog proposes, not the working folder.
  window->config().initialFolder = Path("folder");
  DialogScript bare;
  bare.Then(fill(1, "bare.json"));
  Action("mExport")->trigger();
  // The one scripted answer was used, so the dialog did open.
  ASSERT_EQ(bare.Pending(), 0u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("folder/bare.json"))));
  // A relative path, checked against the process's working folder.
  EXPECT_FALSE(QFile::exists("bare.json"));
  EXPECT_EQ(panel.Status(), "Exported to " + Path("folder/bare.json"));
}

}  // namespace
}  // namespace rfreg::uitest
