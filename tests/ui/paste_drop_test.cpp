// SPDX-License-Identifier: GPL-3.0-or-later
// Text that arrives at once (pasted by keys or menu, dropped, or committed by an
// input method) keeps to what typing could give: the box's key filter and its
// typed-character limit, and no line breaks.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "config/config_file.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

enum class Way { PasteKeys, PasteMenu, Drop, InputMethod };

class PasteDropTest : public WindowFixture {
 protected:
  void SetUp() override { Open(); }

  // Empties the box with the keyboard, then brings `text` into it.
  void Bring(const QString& box, Way way, const QString& text) {
    auto* edit = Get<QLineEdit>(box);
    ASSERT_NE(edit, nullptr);
    Type(box, "");
    switch (way) {
      case Way::PasteKeys:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
      case Way::PasteMenu:  // what the context menu's Paste runs
        QGuiApplication::clipboard()->setText(text);
        edit->paste();
        break;
      case Way::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(edit, &drop);
        break;
      }
      case Way::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(edit, &commit);
        break;
      }
    }
  }
};

TEST_F(PasteDropTest, TextBroughtAtOnceKeepsToWhatTypingGives) {
  const struct {
    const char* box;
    const char* text;
    const char* kept;
  } cases[] = {
      {"RF_freq_0", "16,5", "16.5"},    {"crystal_freq_0", "12.8e3", "12.83"},
      {"Text_IDcode_7", "A\nB", "AB"},  {"Text_IDcode_7", "abc", "AB"},
      {"Text_IDcode_7", "g1", "1"},     {"Text_PagePB9_0", "\r\n", ""},
      {"Text_MC_0", "123456", "12345"}, {"Text_SDR", "1\t2", "12"},
  };
  const Way ways[] = {Way::PasteKeys, Way::PasteMenu, Way::Drop, Way::InputMethod};
  for (const Way way : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.box) + " way " + std::to_string(static_cast<int>(way)));
      Bring(c.box, way, c.text);
      EXPECT_EQ(Text(c.box), c.kept);
      EXPECT_EQ(panel.Get(c.box).text, c.kept);
    }
  }
}

TEST_F(PasteDropTest, PastedLineBreaksNeverReachTheFile) {
  Bring("Text_IDcode_7", Way::PasteKeys, "A\nB");
  Bring("RF_freq_1", Way::Drop, "432,5");
  const std::string text = ConfigFileText(panel);
  // The comma is the decimal point, never a second separator on the line.
  EXPECT_EQ(text.substr(0, 31), "12.8,12\r\n12.8,12\r\n433.2,432.5\r\n");
  EXPECT_EQ(text.substr(31, 4), "AB\r\n");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 124u);
}

TEST_F(PasteDropTest, PasteIntoAFullBoxReplacesOnlyTheSelection) {
  auto* edit = Get<QLineEdit>("Text_IDcode_6");
  ASSERT_NE(edit, nullptr);
  Type("Text_IDcode_6", "12");
  QGuiApplication::clipboard()->setText("ff");
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);  // no room: nothing goes in
  EXPECT_EQ(Text("Text_IDcode_6"), "12");
  edit->setSelection(1, 1);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);  // room for one character
  EXPECT_EQ(Text("Text_IDcode_6"), "1F");
  EXPECT_EQ(panel.Get("Text_IDcode_6").text, "1F");
  EXPECT_EQ(edit->cursorPosition(), 2);
}

}  // namespace
}  // namespace rfreg::uitest
