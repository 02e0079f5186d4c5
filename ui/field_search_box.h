// SPDX-License-Identifier: GPL-3.0-or-later
// The search box over the register lists: as the user types, the fields that match
// are offered in a list; choosing one (or Return for the first) names its control.
#pragma once

#include <QLineEdit>
#include <string>

class QStringListModel;
class QCompleter;

namespace rfreg::ui {

class FieldSearch : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldSearch(QWidget* parent);
  // As if `text` had been typed.
  void Find(const QString& text);
  // The result lines shown for the present text.
  QStringList Results() const;

 Q_SIGNALS:
  void fieldChosen(const std::string& control);

 private:
  void Search(const QString& text);
  void Choose(const QString& line);

  QStringListModel* results_;
  QCompleter* completer_;
};

}  // namespace rfreg::ui
