// SPDX-License-Identifier: GPL-3.0-or-later
// The chip side of the window against the in-process simulated board: the chip column
// beside the register lists, the Chip menu (Read All, Verify with its dialog, Load
// changed only), and a register value typed in hex.
#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "link/sim_link.h"
#include "model/edit_history.h"
#include "ops/chip_column.h"
#include "ops/operations.h"
#include "sim/board.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/register_lists.h"

namespace rfreg::uitest {
namespace {

// Drives the main window against a sim::Board held in the test process and reached through SimLink
// instead of a pty, checking the Chip menu, the chip column beside the register lists, Verify's
// dialog and log, Load changed only, Read All and typing a register value in hex. Start builds the
// board, opens the window with a single port named "sim" whose link factory wraps that board, runs
// Auto Scan and then records how many frames the board has seen, so Frames() returns only what
// later steps sent. TearDown tears the window fixture down first and resets the board after it, so
// the board outlives the window and the links made on it. Tests that need no board call Open()
// directly and leave board null.
class ChipMenuTest : public WindowFixture {
 protected:
  // The window with a simulated board in-process, found by Auto Scan.
  void Start(sim::Options options = {}) {
    // The board has to exist before Open, because the factory lambda dereferences board whenever
    // the window opens a port.
    board = std::make_unique<sim::Board>(std::move(options));
    Open({{{"sim", "simulated board"}},
          [this](const std::string& name) -> std::unique_ptr<SerialLink> {
            auto link = std::make_unique<SimLink>(*board);
            // A name that SimLink refuses gives nullptr instead of a link.
            if (!link->Open(name)) return nullptr;
            return link;
          }});
    AutoScan();
    ASSERT_TRUE(window->operations().link().DeviceFound);
    // The Auto Scan frames are set aside here, so a test's Frames() starts after the scan.
    ForgetFrames();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    board.reset();
  }

  void ForgetFrames() { seenFrames = board->FrameCount(); }
  // Shortcuts go to the active window.
  void Activate() {
    window->activateWindow();
    // Key clicks sent before the window is active would not reach its shortcuts, such as
    // Ctrl+Shift+K and F2.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  std::vector<std::string> Frames() const {
    const std::vector<std::string> all = board->FramesReceived();
    // Copies the frames after the first seenFrames: with 12 seen at ForgetFrames and 17 now, the
    // last 5 are returned.
    return {all.begin() + static_cast<std::ptrdiff_t>(seenFrames), all.end()};
  }

  // The chip column's row as shown, and its tool tip.
  QString ChipText(int group, int row) const {
    // The chip column of register group g is the list view named ListChip_g; the text is the
    // display role of column 0 at that row.
    return Get<QListView>(QString("ListChip_%1").arg(group))
        ->model()
        ->index(row, 0)
        .data()
        .toString();
  }
  QString ChipTip(int group, int row) const {
    return Get<QListView>(QString("ListChip_%1").arg(group))
        ->model()
        ->index(row, 0)
        .data(Qt::ToolTipRole)
        .toString();
  }

  std::unique_ptr<sim::Board> board;
  size_t seenFrames = 0;
};

TEST_F(ChipMenuTest, TheChipMenuFollowsTheOthers) {
  Start();
  QStringList titles;
  // The '&' mnemonic markers are removed, so only the visible titles are compared.
  for (QAction* a : window->menuBar()->actions()) titles << a->text().remove('&');
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Chip", "Tools", "Help"}));
  QStringList items;
  for (QAction* a : window->Menu("mChip")->actions()) items << a->text().remove('&');
  // The empty string is the separator before the checkable Chip column item.
  EXPECT_EQ(items, (QStringList{"Read All", "Verify", "Load changed only", "", "Chip column"}));
  EXPECT_EQ(Action("mChipColumn")->shortcut(), QKeySequence("Ctrl+Shift+K"));
  EXPECT_TRUE(Action("mChipColumn")->isCheckable());
}

TEST_F(ChipMenuTest, TheColumnIsHiddenUntilAskedForAndRemembered) {
  Start();
  EXPECT_FALSE(Widget("ListChip_0")->isVisible());
  EXPECT_FALSE(Action("mChipColumn")->isChecked());
  // With the column hidden the window keeps its default size of 1076 by 737.
  EXPECT_EQ(window->size(), QSize(1076, 737));
  Activate();
  QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Action("mChipColumn")->isChecked());
  EXPECT_TRUE(Widget("ListChip_0")->isVisible());
  EXPECT_TRUE(Widget("Label_Chip_0")->isVisible());
  // The lists grow by the column; the window makes room for them.
  QApplication::processEvents();
  EXPECT_GT(window->width(), 1076);
  EXPECT_GE(window->width(), window->minimumSizeHint().width());
  EXPECT_GE(window->lists().width(), window->lists().minimumSizeHint().width());

  // A window opened later shows it from the start.
  window.reset();
  // A fresh window with no ports reads the setting stored by the shortcut above.
  window = std::make_unique<ui::MainWindow>(document, ui::PortSetup{});
  window->show();
  QApplication::processEvents();
  EXPECT_TRUE(Action("mChipColumn")->isChecked());
  EXPECT_TRUE(Widget("ListChip_0")->isVisible());
  Action("mChipColumn")->trigger();
  EXPECT_FALSE(Widget("ListChip_0")->isVisible());
  // Turning the column off is stored as well, as false.
  EXPECT_FALSE(QSettings().value("window/chipColumn").toBool());
}

TEST_F(ChipMenuTest, TheColumnFollowsWritesReadsEditsAndReset) {
  // The board inverts bit 10 (0x0400) of main register 0x00 whenever it is written.
  Start({.flips = {{sim::BitFlip::Main, 0x00, 10}}});
  Action("mChipColumn")->trigger();
  EXPECT_EQ(ChipText(0, 0).toStdString(), "not yet known");
  EXPECT_EQ(ChipText(0, 8).toStdString(), "");
  EXPECT_EQ(ChipText(0, 16).toStdString(), "");

  // A Load click writes the image value 0x0020; until a read, the column shows what was written,
  // not what the chip holds.
  ClickRow(3, 0, 0);
  EXPECT_EQ(ChipText(0, 0).toStdString(), "0x0020");
  // The chip inverted bit 10 on the write: the read shows it, marked.
  ClickRow(4, 0, 0);
  // The read returns 0x0020 with bit 10 inverted, 0x0420, which differs from the image and so
  // carries the marker.
  EXPECT_EQ(ChipText(0, 0).toStdString(), std::string("0x0420 ") + kChipDiffersMarker);
  const std::string tip = ChipTip(0, 0).toStdString();
  EXPECT_EQ(tip.substr(0, tip.find('\n')), "[00] System clock: chip 0x0420, image 0x0020");
  // SDR[6:0] sits at bits 9 to 15: 0x0420 shifted right by 9 gives 2, while the image 0x0020 gives
  // 0.
  EXPECT_NE(tip.find("\nSDR[6:0]: image 0 [0000000], chip 2 [0000010]\n"), std::string::npos);
  EXPECT_NE(tip.find("\nSeen at "), std::string::npos);

  // An edit to the chip's value: no difference left.
  ClickRow(1, 0, 0);
  // SDR 2 makes the image 2 << 9 | 0x0020 = 0x0420, equal to the chip's value, so the marker goes
  // away.
  Type("Text_SDR", "2");
  QApplication::processEvents();
  EXPECT_EQ(ChipText(0, 0).toStdString(), "0x0420");

  // Reset forgets every chip value seen so far.
  Click("Cmd_Reset");
  EXPECT_EQ(ChipText(0, 0).toStdString(), "not yet known");
}

// The dialog's table, row by row, cells joined by " | ".
std::vector<std::string> TableRows(QDialog* dialog) {
  // Stays empty when the table is absent or hidden, which is how the dialog of a matching chip
  // shows up.
  std::vector<std::string> rows;
  auto* table = dialog->findChild<QTableWidget*>("verifyTable");
  if (table == nullptr || table->isHidden()) return rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    rows.push_back(cells.join(" | ").toStdString());
  }
  return rows;
}

TEST_F(ChipMenuTest, VerifyNamesTheRegisterAndFieldTheChipGotWrong) {
  Start({.flips = {{sim::BitFlip::Main, 0x00, 10}}});
  // Load All writes register 00 and the flip makes the chip's copy differ, so Verify has one row
  // to report.
  Click("Cmd_loadall");
  std::vector<std::string> rows;
  std::string verdict, status;
  DialogScript dialogs;
  // The answer reads the table and labels while the dialog is still open, then rejects it.
  dialogs.Then([&](QDialog* dialog) {
    rows = TableRows(dialog);
    verdict = dialog->findChild<QLabel*>("verifyVerdict")->text().toStdString();
    status = dialog->findChild<QLabel*>("verifyStatus")->text().toStdString();
    dialog->reject();
  });
  Action("mVerify")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Verify");
  // The register row leaves the field cell empty; each field row that follows leaves the register
  // cell empty.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "[00] System clock |  | 0x0020 | 0x0420",
                      " | SDR[6:0] | 0 [0000000] | 2 [0000010]",
                  }));
  EXPECT_EQ(verdict, "1 register differs");
  EXPECT_EQ(status, "Verify Fail: 1 register differs");
  // The log has the same, as rfreg-cli prints it.
  EXPECT_NE(panel.Log().find(" > [00] System clock: image 0x0020, chip 0x0420\r\n"
                             "   SDR[6:0]: image 0 [0000000], chip 2 [0000010]\r\n"),
            std::string::npos);
}

TEST_F(ChipMenuTest, VerifyOfAMatchingChipSaysNoRegisterDiffers) {
  Start();
  Click("Cmd_loadall");
  // The sentinel proves that the answer ran: an empty result replaces it only if TableRows was
  // called.
  std::vector<std::string> rows{"not read"};
  std::string verdict;
  DialogScript dialogs;
  dialogs.Then([&](QDialog* dialog) {
    rows = TableRows(dialog);
    verdict = dialog->findChild<QLabel*>("verifyVerdict")->text().toStdString();
    dialog->reject();
  });
  Action("mVerify")->trigger();
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(verdict, "no register differs");
}

TEST_F(ChipMenuTest, ReadAllAndVerifyWithoutABoardShowOnlyTheGuardBox) {
  // Open without Start gives a window with no port and leaves board null; none of these items may
  // reach a board.
  Open();
  for (const char* item : {"mReadAll", "mVerify", "mLoadChanged"}) {
    DialogScript dialogs;
    dialogs.Then(DialogScript::Press(QMessageBox::Ok));
    Action(item)->trigger();
    ASSERT_EQ(dialogs.Seen().size(), 1u) << item;
    EXPECT_EQ(dialogs.Seen()[0].text.toStdString(), "Invalid COMPort! Aborting...") << item;
  }
}

TEST_F(ChipMenuTest, LoadChangedOnlySendsTheChangedRows) {
  Start();
  Click("Cmd_loadall");
  ClickRow(1, 0, 0);
  Type("Text_SDR", "5");
  // Changes a Page A field; in the board afterwards, Page A register 13 holds 0x803F.
  panel.SetOption(panel.Id("Combo_FIFO_14"), 2);
  ForgetFrames();
  Action("mLoadChanged")->trigger();
  // The page select goes too: the chip still holds the last page Load All selected.
  // The ID code is not kept in the chip state and always goes.
  EXPECT_EQ(Frames(), (std::vector<std::string>{"$WC000A20\r", "$WC070000\r", "$WC07D000\r",
                                                "$WC08803F\r", "$WI00000000\r"}));
  // The typed SDR of 5 gives 5 << 9 | 0x0020 = 0x0A20 for register 00.
  EXPECT_EQ(board->Main(0x00), 0x0A20);
  EXPECT_EQ(board->PageA(13), 0x803F);
  // Counted as its own, in the status bar, while it ran.
  EXPECT_EQ(Text("StatusBar1_Steps"), "Load changed only 4 / 4");
  // The step text stays readable after the run, while its label is hidden.
  EXPECT_FALSE(Widget("StatusBar1_Steps")->isVisible());
}

TEST_F(ChipMenuTest, ReadAllReadsEveryReadRowAndCountsItsOwnSteps) {
  Start();
  Action("mChipColumn")->trigger();
  Action("mReadAll")->trigger();
  // Only rows that can be read are counted, 25 of them, and the steps shown match that count.
  EXPECT_EQ(panel.Log(), "Read All: 25 read, 0 failed\r\n");
  EXPECT_EQ(Text("StatusBar1_Panel1"), "Read All Completed");
  EXPECT_EQ(Text("StatusBar1_Steps"), "Read All 25 / 25");
  // The rows read are known now, the others not.
  EXPECT_EQ(ChipText(0, 0).toStdString(), "0x0020");
  EXPECT_EQ(ChipText(0, 1).toStdString(), "not yet known");
}

// Answers the type-value dialog with `text` and its OK button. The button is pressed
// once the answer has returned: a refusal opens a box of its own, to be answered too.
DialogScript::Answer TypeAndOk(const QString& text) {
  return [text](QDialog* dialog) {
    dialog->findChild<QLineEdit*>("Text_TypedValue")->setText(text);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // The zero-delay timer runs the click from the dialog's own event loop after this answer has
    // returned, so a refusal box the click opens is taken by the script's next answer.
    QTimer::singleShot(0, ok, &QPushButton::click);
  };
}

TEST_F(ChipMenuTest, ATypedValueSetsItsFieldsAsOneUndoStep) {
  Open();
  const SettingsSnapshot before = panel.Snapshot();
  ClickRow(1, 0, 0);
  QString shown;
  DialogScript dialogs;
  dialogs.Then([&](QDialog* dialog) {
    shown = dialog->findChild<QLineEdit*>("Text_TypedValue")->text();
    TypeAndOk("0A27")(dialog);
  });
  Activate();
  // F2 opens the type-value dialog for the row selected by the click on list 1.
  QTest::keyClick(window.get(), Qt::Key_F2);
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  EXPECT_EQ(dialogs.Seen()[0].title.toStdString(), "Type register value");
  // The current value is offered as four hex digits without a 0x prefix.
  EXPECT_EQ(shown.toStdString(), "0020");
  // 0x0A27 splits as CSC bits 0 to 2 = 7, GRC bits 3 to 5 = 4 and SDR bits 9 to 15 = 5.
  EXPECT_EQ(Text("Text_SDR"), "5");
  EXPECT_EQ(Text("Text_GRC"), "4");
  EXPECT_EQ(Text("Text_CSC"), "7");
  EXPECT_EQ(Row(1, 0, 0), "[00] System clock\t0x0A27");
  EXPECT_TRUE(window->isWindowModified());

  // A single undo puts back all three fields set by the typed value.
  Action("mUndo")->trigger();
  EXPECT_EQ(panel.Snapshot(), before);
  EXPECT_EQ(Text("Text_SDR"), "0");
  EXPECT_EQ(Text("Text_CSC"), "0");
  EXPECT_EQ(Row(1, 0, 0), "[00] System clock\t0x0020");
  // Undo back to the saved state also clears the modified mark.
  EXPECT_FALSE(window->isWindowModified());
  Action("mRedo")->trigger();
  EXPECT_EQ(Row(1, 0, 0), "[00] System clock\t0x0A27");
}

TEST_F(ChipMenuTest, BadHexIsRefusedAndChangesNothing) {
  Open();
  const SettingsSnapshot before = panel.Snapshot();
  const size_t steps = window->history().Steps();
  ClickRow(1, 0, 0);
  DialogScript dialogs;
  // Five dialogs in order: a value with a non-hex digit, its warning, a value with five digits,
  // its warning, then Cancel to close the type-value dialog.
  dialogs.Then(TypeAndOk("12G4"))
      .Then(DialogScript::Press(QMessageBox::Ok))
      .Then(TypeAndOk("12345"))
      .Then(DialogScript::Press(QMessageBox::Ok))
      .Then(DialogScript::Cancel());
  Activate();
  QTest::keyClick(window.get(), Qt::Key_F2);
  ASSERT_EQ(dialogs.Seen().size(), 5u);
  EXPECT_EQ(dialogs.Seen()[1].text.toStdString(),
            "\"12G4\" is not a hex value: [00] System clock takes up to 4 hex digits, 0-9 and A-F");
  EXPECT_EQ(dialogs.Seen()[1].icon, QMessageBox::Warning);
  EXPECT_EQ(dialogs.Seen()[3].text.toStdString(),
            "\"12345\" has 5 digits: [00] System clock takes up to 4 hex digits");
  EXPECT_EQ(panel.Snapshot(), before);
  // Refused values add no undo step.
  EXPECT_EQ(window->history().Steps(), steps);
  EXPECT_FALSE(window->isWindowModified());
}

TEST_F(ChipMenuTest, TheRowMenuTypesIntoThatRow) {
  Open();
  panel.ShowListTab(1);
  // Lets the shown tab lay out, so visualRect gives the row's real position.
  QApplication::processEvents();
  auto* list = Get<QListView>("List1_1");
  const QRect rect = list->visualRect(list->model()->index(13, 0));
  DialogScript dialogs;
  dialogs.Then(TypeAndOk("003F"));
  // The timer fires inside the context menu's own event loop, picks the row's type-value item and
  // presses Return.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup open, nothing is chosen and the dialog count check below fails.
    if (menu == nullptr) return;
    QAction* type = menu->findChild<QAction*>("mTypeValueRow");
    menu->setActiveAction(type);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                          list->viewport()->mapToGlobal(rect.center()));
  QApplication::sendEvent(list->viewport(), &event);
  ASSERT_EQ(dialogs.Seen().size(), 1u);
  // The typed 0x003F reaches the image of Page A register 13 and its fields: FEP_0 reads 63 and
  // Combo_FIFO_14 option 0.
  EXPECT_EQ(panel.image.PageAReg[13], 0x003F);
  EXPECT_EQ(Text("Text_FEP_0"), "63");
  EXPECT_EQ(panel.Get("Combo_FIFO_14").option, 0);
}

}  // namespace
}  // namespace rfreg::uitest
