// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include "model/field_search.h"
#include "ops/operations.h"
#include "ui/key_filter.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

namespace {

// Wide enough for the longest text the box accepts, plus the frame.
int BoxWidth(const QWidget* w, int chars) {
  const QFontMetrics fm(w->font());
  return fm.horizontalAdvance(QString(std::max(chars, 2), '0')) + 14;
}

}  // namespace

ControlBinder::ControlBinder(Panel& panel, Operations& ops, EditHistory& history, QObject* parent)
    : QObject(parent),
      panel_(panel),
      ops_(ops),
      history_(history),
      widgets_(static_cast<size_t>(panel.ControlCount()), nullptr),
      typing_(new TypingFilter(panel, this)) {}

QWidget* ControlBinder::Control(std::string_view name, QWidget* parent) {
  const int id = panel_.Find(name);
  return id < 0 ? nullptr : Control(id, parent);
}

QWidget* ControlBinder::Control(int id, QWidget* parent) {
  QWidget*& w = widgets_[static_cast<size_t>(id)];
  if (w == nullptr) w = Create(id, parent);
  return w;
}

QWidget* ControlBinder::Create(int id, QWidget* parent) {
  const rfreg::Control& c = panel_.At(id);
  const FieldDesc* field = nullptr;
  if (c.role == ControlRole::Field) {
    field = &FieldOf(c);
  }
  QWidget* widget = nullptr;
  switch (c.kind) {
    case FieldKind::Check: {
      auto* box = new QCheckBox(parent);
      box->setChecked(c.checked);
      // clicked is the user's edit only; programmatic changes do not echo back.
      connect(box, &QCheckBox::clicked, this,
              [this, id](bool on) { Edit(id, [=](Panel& p) { p.SetChecked(id, on); }); });
      widget = box;
      break;
    }
    case FieldKind::Combo: {
      auto* box = new QComboBox(parent);
      if (field != nullptr) {
        for (const std::string& option : field->options) box->addItem(Q(option));
      }
      box->setCurrentIndex(c.option);
      box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      connect(box, &QComboBox::activated, this,
              [this, id](int index) { Edit(id, [=](Panel& p) { p.SetOption(id, index); }); });
      widget = box;
      break;
    }
    case FieldKind::Text: {
      auto* edit = new QLineEdit(Q(c.text), parent);
      if (c.filter == KeyFilter::Hex) {
        edit->setFixedWidth(BoxWidth(edit, 2));
        edit->setAlignment(Qt::AlignCenter);
      } else {
        // Program text may be longer than what a user can type (IP 2416 in a 3-digit box).
        edit->setFixedWidth(BoxWidth(edit, c.filter == KeyFilter::Frequency ? 9 : 5));
      }
      typing_->Attach(edit, id);
      // Pasted, dropped and composed text is held to what typing could give.
      connect(edit, &QLineEdit::textEdited, this, [this, id, edit](const QString& text) {
        int cursor = edit->cursorPosition();
        const QString kept = KeepTypedText(panel_.At(id), Q(panel_.At(id).text), text, &cursor);
        if (kept != text) {
          edit->setText(kept);
          edit->setCursorPosition(cursor);
        }
        Edit(id, [id, t = kept.toStdString()](Panel& p) { p.SetText(id, t); });
      });
      // Leaving the box ends its step: coming back to it later is a new one.
      connect(edit, &QLineEdit::editingFinished, this, [this] { history_.Commit(); });
      widget = edit;
      break;
    }
  }
  widget->setObjectName(Q(c.name));
  if (field != nullptr) {
    widget->setToolTip(Q(FieldDescription(RegisterTable()[static_cast<size_t>(c.reg)], *field)));
  }
  return widget;
}

QLabel* ControlBinder::Label(const std::string& name, QWidget* parent) {
  auto it = labels_.find(name);
  if (it != labels_.end()) return it->second;
  auto* label = new QLabel(Q(panel_.Label(name)), parent);
  label->setObjectName(Q(name));
  labels_.emplace(name, label);
  return label;
}

void ControlBinder::Edit(int id, const std::function<void(Panel&)>& edit) {
  // Refused while a board operation runs: the widget shows the Panel's state again.
  // During a poll of the status watch the edit waits for its end, so it keeps a copy.
  if (!ops_.UserEdit([this, id, edit](Panel& p) { history_.Edit(id, [&] { edit(p); }); })) Show(id);
}

void ControlBinder::ControlChanged(int id) {
  if (id >= 0 && id < static_cast<int>(widgets_.size()) && widgets_[static_cast<size_t>(id)])
    Show(id);
}

void ControlBinder::Show(int id) {
  QWidget* w = widgets_[static_cast<size_t>(id)];
  const rfreg::Control& c = panel_.At(id);
  switch (c.kind) {
    case FieldKind::Check:
      static_cast<QCheckBox*>(w)->setChecked(c.checked);
      break;
    case FieldKind::Combo:
      static_cast<QComboBox*>(w)->setCurrentIndex(c.option);
      break;
    case FieldKind::Text: {
      auto* edit = static_cast<QLineEdit*>(w);
      const QString text = Q(c.text);
      // Only a real change: rewriting the same text would move the cursor.
      if (edit->text() != text) edit->setText(text);
      break;
    }
  }
}

void ControlBinder::LabelChanged(const std::string& name) {
  auto it = labels_.find(name);
  if (it != labels_.end()) it->second->setText(Q(panel_.Label(name)));
}

}  // namespace rfreg::ui
