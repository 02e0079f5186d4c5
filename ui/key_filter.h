// SPDX-License-Identifier: GPL-3.0-or-later
// What a user may type into a text box: the core's key filter of the box (hex
// byte boxes, frequency boxes) and its typed-character limit. Text set by the
// program is not limited, so the limit lives here rather than in QLineEdit's
// maxLength, which would also cut program text.
#pragma once

#include <QObject>
#include <QString>

#include "model/panel.h"

namespace rfreg::ui {

// What an edit that brings text at once (paste, drop, an input method) may leave in a
// box: the characters it added pass the box's key filter and typed-character limit as
// if typed one by one, and characters no key types (line breaks, tabs) are dropped.
// `before` is the box's text before the edit, `after` the text the edit made; the
// result is `after` when nothing had to go. `cursor` then moves to the end of what
// was kept of the added text.
QString KeepTypedText(const Control& control, const QString& before, const QString& after,
                      int* cursor);

class TypingFilter : public QObject {
 public:
  TypingFilter(const Panel& panel, QObject* parent) : QObject(parent), panel_(panel) {}

  // Filters the keys typed into `edit`, which shows control `id`.
  void Attach(QObject* edit, int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Panel& panel_;
};

}  // namespace rfreg::ui
