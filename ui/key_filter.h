// What a user may type into a text box: the core's key filter of the box (hex
// byte boxes, frequency boxes) and its typed-character limit. Text set by the
// program is not limited, so the limit lives here rather than in QLineEdit's
// maxLength, which would also cut program text.
#pragma once

#include <QObject>

#include "model/panel.h"

namespace rfreg::ui {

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
