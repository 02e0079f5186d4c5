// SPDX-License-Identifier: GPL-3.0-or-later
// Board work that says how it went: Load All's outcome with a failing write, its
// progress in the status bar, and a port tried as soon as it is chosen.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <memory>

#include "link/qt_serial_link.h"
#include "sim/pty_server.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

class BoardOutcomeTest : public WindowFixture {
 protected:
  void Start(std::vector<sim::Fault> faults = {}) {
    sim::ServerOptions options;
    options.board.faults = std::move(faults);
    OpenOnPtyBoard(std::move(options), true);
  }
  // Chooses row `index` of the port list as a user would.
  SeenDialog ChoosePort(int index) {
    DialogScript dialogs;
    dialogs.Then(DialogScript::Press(QMessageBox::Ok));
    auto* list = Get<QComboBox>("Combo_comport");
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
    EXPECT_EQ(dialogs.Seen().size(), 1u);
    return dialogs.Seen().empty() ? SeenDialog{} : dialogs.Seen()[0];
  }
};

TEST_F(BoardOutcomeTest, ChoosingAPortTriesItAtOnce) {
  Start();
  const SeenDialog none = ChoosePort(0);
  EXPECT_EQ(none.text.toStdString(), "No Device Detected!!");
  const SeenDialog found = ChoosePort(1);
  EXPECT_EQ(found.text.toStdString(), "Device Detected on " + server->SlavePath());
  EXPECT_EQ(Get<QComboBox>("Combo_comport")->currentIndex(), 1);
  EXPECT_EQ(Text("StatusBar1_Panel1"), "CommPort " + server->SlavePath());
}

TEST_F(BoardOutcomeTest, LoadAllSaysWhenAWriteFailed) {
  // The board refuses the data write of Page A page 3.
  Start({{sim::Fault::Nak, "WC", 16}});
  ChoosePort(1);
  QString during;
  bool busyCursor = false;
  QTimer::singleShot(0, window.get(), [&] {
    during = QString::fromStdString(Text("StatusBar1_Steps"));
    busyCursor = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  });
  Click("Cmd_loadall");
  EXPECT_TRUE(during.startsWith("Load All ")) << during.toStdString();
  EXPECT_TRUE(during.endsWith(" / 52")) << during.toStdString();
  EXPECT_TRUE(busyCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Text("StatusBar1_Panel1"), "Load All Fail: 1 of 52 registers not written: PA03");
  EXPECT_EQ(panel.Log(),
            " > Write ID...\r\n ... Ok\r\nLoad All: 51 written, 1 failed, first failed: PA03\r\n");
  EXPECT_FALSE(Widget("StatusBar1_Steps")->isVisible());
}

}  // namespace
}  // namespace rfreg::uitest
