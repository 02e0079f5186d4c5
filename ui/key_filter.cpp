// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace rfreg::ui {

namespace {
constexpr int kBackspace = 8;
constexpr char kIdProperty[] = "rfregControlId";
}  // namespace

QString KeepTypedText(const Control& control, const QString& before, const QString& after,
                      int* cursor) {
  // The edit replaced the middle of `before` by the middle of `after`; the common
  // start and end were kept.
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype start = 0;
  while (start < shorter && before[start] == after[start]) ++start;
  qsizetype end = 0;
  while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
    ++end;
  const QString added = after.mid(start, after.size() - start - end);
  const qsizetype room =
      control.maxChars > 0 ? std::max<qsizetype>(control.maxChars - start - end, 0) : added.size();
  QString kept;
  for (const QChar ch : added) {
    if (kept.size() >= room) break;
    if (!ch.isPrint()) continue;
    const int code = FilterKey(control.filter, ch.unicode());
    if (code != 0 && code != kBackspace) kept += QChar(code);
  }
  if (kept == added) return after;
  if (cursor != nullptr) *cursor = static_cast<int>(start + kept.size());
  return after.left(start) + kept + after.right(end);
}

void TypingFilter::Attach(QObject* edit, int id) {
  edit->setProperty(kIdProperty, id);
  edit->installEventFilter(this);
}

bool TypingFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr) return false;
  bool ok = false;
  const int id = watched->property(kIdProperty).toInt(&ok);
  if (!ok || id < 0 || id >= panel_.ControlCount()) return false;
  const Control& control = panel_.At(id);

  auto* key = static_cast<QKeyEvent*>(event);
  int code = 0;
  if (key->key() == Qt::Key_Backspace) {
    code = kBackspace;
  } else {
    // Shortcuts (copy, paste, undo) are commands, not typed characters.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    // Keys that produce no character (Delete, arrows, Tab, Enter) are not filtered.
    if (text.size() != 1 || !text.front().isPrint()) return false;
    code = text.front().unicode();
  }
  const int result = FilterKey(control.filter, code);
  if (result == 0) return true;
  if (result != kBackspace &&
      !FitsTyped(control,
                 static_cast<size_t>(edit->text().size() - edit->selectedText().size()) + 1)) {
    return true;
  }
  if (result == code) return false;
  // The replacement arrives as if typed; the filter passes it unchanged.
  QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(result)));
  QCoreApplication::sendEvent(edit, &replaced);
  return true;
}

}  // namespace rfreg::ui
