// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the modal dialogs the window opens, in order, from inside their own
// event loops, and records what each one showed.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace rfreg::uitest {

struct SeenDialog {
  QString type;  // "QMessageBox", "QFileDialog", "rfreg::ui::AboutDialog"
  QString title;
  QString text;         // message box text
  int icon = -1;        // QMessageBox::Icon
  QStringList buttons;  // message box button texts, in order
  QStringList labels;   // texts of the dialog's own labels, in creation order
  QStringList nameFilters;
  bool save = false;      // a save dialog
  bool answered = false;  // false: no answer was queued and the dialog was rejected
};

class DialogScript {
 public:
  using Answer = std::function<void(QDialog*)>;

  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  DialogScript& Then(Answer answer);
  const std::vector<SeenDialog>& Seen() const { return seen_; }
  size_t Pending() const { return answers_.size(); }

  // Canned answers.
  static Answer Press(int standardButton);  // a QMessageBox button
  static Answer ChooseFile(const QString& path);
  static Answer Cancel();
  static Answer PressOk();  // the About box's "Ok"

 private:
  void Poll();

  QTimer timer_;
  std::deque<Answer> answers_;
  std::vector<SeenDialog> seen_;
  QPointer<QWidget> last_;
};

}  // namespace rfreg::uitest
