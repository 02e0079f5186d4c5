// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include "link/qt_serial_link.h"
#include "tests/ui/dialog_script.h"

namespace rfreg::uitest {

// Clearing the settings must come before the window is built, because the window is constructed
// against whatever the settings hold at that moment.
void WindowFixture::Open(ui::PortSetup ports) {
  // Each test starts as a first run: no remembered geometry, tabs or recent files.
  QSettings().clear();
  window = std::make_unique<ui::MainWindow>(document, std::move(ports));
  window->show();
  // Lets the show and its first layout and paint events run, so a test's first lookup or click
  // meets a window that is already laid out.
  QApplication::processEvents();
}

// The window goes first, so it shuts its links while the simulated board is still served. The
// events in between run before the server stops.
void WindowFixture::TearDown() {
  window.reset();
  QApplication::processEvents();
  server.reset();
}

// ASSERT_TRUE leaves this void function when the pty cannot start, so no window is opened. The
// test then fails with the server's error.
void WindowFixture::OpenOnPtyBoard(sim::ServerOptions options, bool missingPortFirst) {
  server = std::make_unique<sim::PtyServer>(std::move(options));
  ASSERT_TRUE(server->Start()) << server->Error();
  ui::PortSetup ports{{{server->SlavePath(), "simulated board"}}, &OpenQtSerialLink};
  // The made-up path goes to the front of the list, so it is listed before the pty's real port.
  if (missingPortFirst) ports.ports.insert(ports.ports.begin(), {"/dev/rfreg-no-such-port", ""});
  Open(std::move(ports));
}

// findChild looks through all descendants by object name. A miss is only an EXPECT failure, so
// callers get nullptr and must check it themselves.
QWidget* WindowFixture::Widget(const QString& name) const {
  auto* w = window->findChild<QWidget*>(name);
  EXPECT_NE(w, nullptr) << "no widget " << name.toStdString();
  return w;
}

QAction* WindowFixture::Action(const QString& name) const {
  auto* a = window->findChild<QAction*>(name);
  EXPECT_NE(a, nullptr) << "no action " << name.toStdString();
  return a;
}

// The view's object name is built from both numbers: Row(3, 2, 0) reads row 0 of "List3_2". A
// missing view gives an empty string, and so does a row past the end, because its index is invalid
// and holds no data.
std::string WindowFixture::Row(int list, int group, int row) const {
  auto* view = Get<QListView>(QString("List%1_%2").arg(list).arg(group));
  if (view == nullptr) return {};
  return view->model()->index(row, 0).data().toString().toStdString();
}

void WindowFixture::ClickRow(int list, int group, int row) {
  auto* view = Get<QListView>(QString("List%1_%2").arg(list).arg(group));
  ASSERT_NE(view, nullptr);
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  // Mouse events go to the viewport, not to the view itself, at the centre of the row's rectangle.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

void WindowFixture::Type(const QString& box, const QString& text) {
  auto* edit = Get<QLineEdit>(box);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Ctrl+A selects all and Backspace deletes it, so any old text goes the way a user would remove
  // it.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void WindowFixture::Click(const QString& name) {
  auto* button = Get<QAbstractButton>(name);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void WindowFixture::AutoScan() {
  // The script must exist before the click, since the modal box opens and is answered while the
  // click is still running.
  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok));
  Click("Cmd_AutoScan");
  EXPECT_EQ(dialogs.Seen().size(), 1u);
}

std::string WindowFixture::Caption() const {
  QString title = window->windowTitle();
  // "[*]" is the place Qt keeps in the title for the unsaved-changes mark. A title of "Panel[*]"
  // comes back as "Panel".
  return title.remove("[*]").toStdString();
}

std::string WindowFixture::Text(const QString& name) const {
  QWidget* w = Widget(name);
  // A missing widget gives nullptr, the casts fail and the result is an empty string. Any widget
  // that is neither a label nor a line edit also gives an empty string.
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  return {};
}

}  // namespace rfreg::uitest
