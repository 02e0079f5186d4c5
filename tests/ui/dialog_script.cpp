// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/dialog_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace rfreg::uitest {

// Answers modal dialogs from a 5 ms timer: each tick runs Poll, which finds the active modal
// dialog, records its title, text, icon, buttons, labels and file filters in seen_, then hands it
// to the oldest queued Answer, or rejects it when none is queued. Because the timer fires inside
// the dialog's own event loop, a script must exist before the action that opens the dialog is
// triggered. Press, ChooseFile, Cancel and PressOk build canned Answers that reject a dialog of
// the wrong kind.
DialogScript::DialogScript() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(5);
}

DialogScript::~DialogScript() {
  timer_.stop();
}

DialogScript& DialogScript::Then(Answer answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

void DialogScript::Poll() {
  QWidget* active = QApplication::activeModalWidget();
  // A dialog already handled is skipped by comparing it with last_, a QPointer that turns null
  // once that dialog is deleted; a modal not yet shown waits for a later tick.
  if (active == nullptr || active == last_.data() || !active->isVisible()) return;
  auto* dialog = qobject_cast<QDialog*>(active);
  if (dialog == nullptr) return;
  last_ = active;

  SeenDialog seen;
  seen.type = active->metaObject()->className();
  seen.title = active->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(active)) {
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove('&');
  }
  if (qobject_cast<QMessageBox*>(active) == nullptr) {
    for (const QLabel* label : active->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) seen.labels << label->text();
    }
  }
  if (auto* files = qobject_cast<QFileDialog*>(active)) {
    seen.nameFilters = files->nameFilters();
    seen.save = files->acceptMode() == QFileDialog::AcceptSave;
  }
  seen.answered = !answers_.empty();
  seen_.push_back(seen);
  // Unscripted dialogs are still recorded, then rejected so that their event loop ends.
  if (answers_.empty()) {
    dialog->reject();
    return;
  }
  // The answer is popped before it runs, so if it opens another modal dialog, the polls from that
  // dialog's loop take the next queued answer.
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(dialog);
}

DialogScript::Answer DialogScript::Press(int standardButton) {
  return [standardButton](QDialog* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    QAbstractButton* button =
        box != nullptr ? box->button(static_cast<QMessageBox::StandardButton>(standardButton))
                       : nullptr;
    if (button != nullptr) {
      button->click();
    } else {
      dialog->reject();
    }
  };
}

DialogScript::Answer DialogScript::ChooseFile(const QString& path) {
  return [path](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (files == nullptr) {
      dialog->reject();
      return;
    }
    files->selectFile(path);
    // QFileDialog::accept checks the choice as the Open/Save button would; it is a protected slot.
    QMetaObject::invokeMethod(files, "accept");
  };
}

DialogScript::Answer DialogScript::Cancel() {
  return [](QDialog* dialog) { dialog->reject(); };
}

DialogScript::Answer DialogScript::PressOk() {
  return [](QDialog* dialog) {
    if (auto* ok = dialog->findChild<QPushButton*>("ok_cmd")) {
      ok->click();
    } else {
      dialog->reject();
    }
  };
}

}  // namespace rfreg::uitest
