// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/field_search_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

#include "model/field_search.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

FieldSearch::FieldSearch(QWidget* parent)
    : QLineEdit(parent), results_(new QStringListModel(this)), completer_(new QCompleter(this)) {
  setObjectName("Text_FindField");
  setPlaceholderText("Find a field (Ctrl+F): name, label, bits or register");
  setClearButtonEnabled(true);
  // The core decides what matches; the list shows its answer as it is.
  completer_->setModel(results_);
  // The popup lists every line of the model as given, with no prefix filtering of its own.
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setWidget(this);
  completer_->popup()->setObjectName("List_FindField");
  // Result lines name the register too: wider than the box.
  completer_->popup()->setMinimumWidth(fontMetrics().horizontalAdvance(QString(70, 'x')));
  // textEdited fires only for the user's edits, not for setText, which is why Find calls Search
  // itself.
  connect(this, &QLineEdit::textEdited, this, &FieldSearch::Search);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
          &FieldSearch::Choose);
  // Return chooses the first result line; with no results it does nothing.
  connect(this, &QLineEdit::returnPressed, this, [this] {
    const QStringList lines = results_->stringList();
    if (!lines.isEmpty()) Choose(lines.front());
  });
}

void FieldSearch::Find(const QString& text) {
  setText(text);
  Search(text);
}

QStringList FieldSearch::Results() const {
  return results_->stringList();
}

void FieldSearch::Search(const QString& text) {
  QStringList lines;
  // The list is rebuilt on each edit; no results hides the popup instead of showing an empty one.
  for (const FieldHit& hit : SearchFields(text.toStdString())) lines << Q(hit.text);
  results_->setStringList(lines);
  if (lines.isEmpty()) {
    completer_->popup()->hide();
  } else {
    completer_->complete();
  }
}

// Runs the search again on the present text and matches the chosen line against each hit's text to
// recover its control. The first equal hit wins, and a line that no longer matches emits nothing.
void FieldSearch::Choose(const QString& line) {
  for (const FieldHit& hit : SearchFields(text().toStdString())) {
    if (Q(hit.text) == line) {
      completer_->popup()->hide();
      Q_EMIT fieldChosen(hit.control);
      return;
    }
  }
}

}  // namespace rfreg::ui
