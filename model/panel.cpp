// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/panel.h"

#include <algorithm>
#include <stdexcept>

namespace rfreg {

// Picks MainReg, PageAReg or PageBReg by the row's group and indexes it by the row's number.
int32_t RegisterCell(const RegisterImage& image, const RegisterDesc& r) {
  return CellOf(r, image.MainReg, image.PageAReg, image.PageBReg);
}

// Controls come first, then the lists; every kept label starts empty except the caption.
Panel::Panel() {
  BuildControls();
  BuildLists();
  for (const char* name : kPanelLabels) labels_[name] = "";
  labels_["caption"] = kLabelName;
  log_ = " ";
}

void Panel::SetCell(Group group, int index, int32_t value) {
  auto set = [&](auto& cells) {
    // The index is checked against the chosen group's array, so a bad index throws before anything
    // is stored or announced.
    if (index < 0 || index >= static_cast<int>(cells.size())) {
      throw std::out_of_range("no register cell " + std::to_string(index) + " in group " +
                              std::to_string(static_cast<int>(group)));
    }
    cells[static_cast<size_t>(index)] = value;
  };
  switch (group) {
    case Group::Main:
      set(image_.MainReg);
      break;
    case Group::PageA:
      set(image_.PageAReg);
      break;
    case Group::PageB:
      set(image_.PageBReg);
      break;
  }
  // Observers hear of every store, even one that leaves the value as it was.
  for (PanelObserver* o : observers_) o->CellChanged(group, index);
}

void Panel::WriteListText(const RegisterDesc& r) {
  // A value without a valid text (negative, too wide) keeps the previous text.
  if (auto text = HexValueText(RegisterCell(image_, r), ValueDigits(r))) {
    regListValue_[static_cast<size_t>(r.slot)] = *text;
  }
  // The row is rebuilt and the settings marked changed even when the old text was kept.
  RefreshRegRow(r.slot);
}

void Panel::StoreRegister(const RegisterDesc& r, int32_t value) {
  // The cell must be stored first: WriteListText takes its text from the cell.
  SetRegister(r, value);
  WriteListText(r);
}

void Panel::SetRowValueText(int slot, std::string text) {
  // A slot outside the value array is ignored without a row rebuild.
  if (slot < 0 || slot >= static_cast<int>(regListValue_.size())) return;
  regListValue_[static_cast<size_t>(slot)] = std::move(text);
  RefreshRegRow(slot);
}

SettingsSnapshot Panel::Snapshot() const {
  SettingsSnapshot s;
  s.image = image_;
  s.listValue = regListValue_;
  for (size_t g = 0; g < lists_.size(); ++g) s.rows[g] = lists_[g].rows;
  s.controls.reserve(controls_.size());
  // Control values go in control-id order, which is how Restore pairs them with the controls.
  for (const Control& c : controls_) s.controls.push_back({c.checked, c.option, c.text});
  s.labels = labels_;
  // The caption names the file Save writes: going back a step never changes which.
  s.labels.erase("caption");
  return s;
}

void Panel::Restore(const SettingsSnapshot& s) {
  auto cells = [&](Group group, const auto& now, const auto& then) {
    for (size_t i = 0; i < now.size(); ++i) {
      // Only cells that differ are set, so CellChanged fires just for real changes.
      if (now[i] != then[i]) SetCell(group, static_cast<int>(i), then[i]);
    }
  };
  cells(Group::Main, image_.MainReg, s.image.MainReg);
  cells(Group::PageA, image_.PageAReg, s.image.PageAReg);
  cells(Group::PageB, image_.PageBReg, s.image.PageBReg);
  // The value texts are put back without notice; the rows that show them are compared and
  // announced below.
  regListValue_ = s.listValue;
  for (size_t g = 0; g < lists_.size(); ++g) {
    std::vector<std::string>& rows = lists_[g].rows;
    // Rows are paired up to the shorter of the current and saved lists.
    for (size_t row = 0; row < rows.size() && row < s.rows[g].size(); ++row) {
      if (rows[row] == s.rows[g][row]) continue;
      rows[row] = s.rows[g][row];
      NotifyRow(lists_[g].rowSlots[row]);
    }
  }
  for (size_t id = 0; id < controls_.size() && id < s.controls.size(); ++id) {
    Control& c = controls_[id];
    const ControlValue& then = s.controls[id];
    // Values are written into the control directly, not through SetChecked, SetOption or SetText,
    // so no field rule runs and the image is left as restored above.
    if (ControlValue{c.checked, c.option, c.text} == then) continue;
    c.checked = then.checked;
    c.option = then.option;
    c.text = then.text;
    NotifyControl(static_cast<int>(id));
  }
  // SetLabel announces only differing labels; the caption, absent from the snapshot, keeps its
  // current text.
  for (const auto& [name, text] : s.labels) SetLabel(name, text);
}

void Panel::MarkChanged() {
  // Observers are told on every call, even when the mark was already set.
  dirty_ = -1;
  for (PanelObserver* o : observers_) o->DirtyChanged();
}

void Panel::MarkUnchanged() {
  dirty_ = 0;
  for (PanelObserver* o : observers_) o->DirtyChanged();
}

PutBack::PutBack(Panel& panel, std::vector<const RegisterDesc*> registers)
    : panel_(panel), registers_(std::move(registers)) {
  // The values are taken when the scope begins, one per register in the given order.
  for (const RegisterDesc* r : registers_) saved_.push_back(RegisterCell(panel_.image, *r));
}

PutBack::~PutBack() {
  // Does nothing after Keep or an earlier Restore.
  Restore();
}

void PutBack::Keep() {
  kept_ = true;
  // The image is not touched; only the list rows are brought in line with the current cells.
  for (const RegisterDesc* r : registers_) panel_.ShowCellInList(*r);
}

void PutBack::Restore() {
  if (kept_) return;
  // Set before putting values back, so a later Restore or the destructor does nothing more.
  kept_ = true;
  for (size_t i = 0; i < registers_.size(); ++i) {
    panel_.SetRegister(*registers_[i], saved_[i]);
    panel_.ShowCellInList(*registers_[i]);
  }
}

void Panel::BuildControls() {
  const auto& table = RegisterTable();
  fieldControls_.resize(table.size());
  // Ids are handed out in order, keeping controls_ and triggers_ indexed by id and byName_
  // pointing into them.
  auto add = [this](Control c) {
    const int id = static_cast<int>(controls_.size());
    byName_[c.name] = id;
    controls_.push_back(std::move(c));
    triggers_.emplace_back();
    return id;
  };
  for (size_t r = 0; r < table.size(); ++r) {
    for (size_t i = 0; i < table[r].fields.size(); ++i) {
      const FieldDesc& f = table[r].fields[i];
      Control c;
      c.name = ControlName(f);
      c.kind = f.kind;
      c.role = ControlRole::Field;
      c.reg = static_cast<int>(r);
      c.field = static_cast<int>(i);
      c.maxChars = f.maxChars;
      // Text boxes start at "0"; check boxes start unchecked and combo boxes at option 0.
      if (f.kind == FieldKind::Text) c.text = "0";
      const int id = add(std::move(c));
      fieldControls_[r].push_back(id);
      // A field's event runs only its own register's rule; a field without an event, and every
      // other control, gets an empty trigger list.
      if (f.hasEvent) triggers_[static_cast<size_t>(id)].push_back(static_cast<int>(r));
    }
  }
  for (const char* box : {"crystal_freq", "compare_freq", "RF_freq"}) {
    for (int i = 0; i < 2; ++i) {
      Control c;
      // Two boxes per calculator quantity: "crystal_freq_0" and "crystal_freq_1", and likewise for
      // the others.
      c.name = std::string(box) + "_" + std::to_string(i);
      c.role = ControlRole::Frequency;
      c.filter = KeyFilter::Frequency;
      add(std::move(c));
    }
  }
  // The hex byte boxes: the ID code, then the byte-string pages.
  for (const RegisterDesc& r : table) {
    if (r.bytes.boxes.empty()) continue;
    for (int i = 0; i < r.bytes.count; ++i) {
      Control c;
      c.name = BoxName(r.bytes.boxes, i);
      // The ID/FIFO row's boxes are ID code boxes; those of every other row are page byte boxes.
      c.role = r.kind == RowKind::IdFifo ? ControlRole::IdCode : ControlRole::ByteBox;
      c.text = "00";
      c.maxChars = 2;
      c.filter = KeyFilter::Hex;
      add(std::move(c));
    }
  }
}

// Each row sits at its number within its group's list; the list grows to the highest number plus
// one, and an index no row fills keeps empty texts and slot 0.
void Panel::BuildLists() {
  for (const RegisterDesc& r : RegisterTable()) {
    const int row = r.number;
    regListName_[static_cast<size_t>(r.slot)] = r.listCaption;
    ListGroup& list = lists_[static_cast<size_t>(r.group)];
    if (static_cast<int>(list.rows.size()) <= row) {
      list.rows.resize(static_cast<size_t>(row) + 1);
      list.rowSlots.resize(static_cast<size_t>(row) + 1);
      list.write.resize(static_cast<size_t>(row) + 1);
      list.read.resize(static_cast<size_t>(row) + 1);
    }
    list.rowSlots[static_cast<size_t>(row)] = r.slot;
    list.rows[static_cast<size_t>(row)] = r.listCaption;
    list.write[static_cast<size_t>(row)] = r.writable ? "Load" : "----";
    list.read[static_cast<size_t>(row)] = r.readable ? "Read" : "----";
  }
}

int Panel::Find(std::string_view name) const {
  // The transparent comparator lets a string_view be looked up without building a string.
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : it->second;
}

int Panel::Id(std::string_view name) const {
  const int id = Find(name);
  if (id < 0) throw std::out_of_range("unknown control " + std::string(name));
  return id;
}

const Control& Panel::Get(std::string_view name) const {
  return controls_[static_cast<size_t>(Id(name))];
}

const FieldDesc& FieldOf(const Control& c) {
  if (c.role != ControlRole::Field) throw std::logic_error(c.name + " is not a register field");
  // c.reg and c.field are the indices BuildControls stored for this control.
  return RegisterTable()[static_cast<size_t>(c.reg)].fields[static_cast<size_t>(c.field)];
}

void Panel::RefreshRegRow(int slot) {
  const RegisterDesc* r = FindRegisterBySlot(slot);
  // An unknown slot is ignored; a main row also selects itself, bringing its frame to the front,
  // while page rows leave the selection as it is.
  if (r == nullptr) return;
  RebuildRow(*r);
  MarkChanged();
  if (r->group == Group::Main) SelectListRow(0, r->number);
}

void Panel::RebuildRow(const RegisterDesc& r) {
  const int slot = r.slot;
  ListGroup& list = lists_[static_cast<size_t>(r.group)];
  // A number past the group's list is ignored.
  if (r.number >= static_cast<int>(list.rows.size())) return;
  // The 24-bit row keeps its value apart with blanks, not with the tab stop.
  const std::string separator = ValueDigits(r) > 4 ? std::string(6, ' ') : std::string("\t");
  list.rows[static_cast<size_t>(r.number)] = regListName_[static_cast<size_t>(slot)] + separator +
                                             "0x" + regListValue_[static_cast<size_t>(slot)];
  NotifyRow(slot);
}

void Panel::ShowCellInList(const RegisterDesc& r) {
  // Only register rows show a cell value; calling RebuildRow rather than RefreshRegRow leaves the
  // unsaved mark and selection alone.
  if (r.kind != RowKind::Register) return;
  const std::optional<std::string> text = HexValueText(RegisterCell(image_, r), ValueDigits(r));
  std::string& shown = regListValue_[static_cast<size_t>(r.slot)];
  if (!text || *text == shown) return;
  shown = *text;
  RebuildRow(r);
}

void Panel::SelectListRow(int group, int row) {
  if (group < 0 || group > 2 || row < 0 ||
      row >= static_cast<int>(lists_[static_cast<size_t>(group)].rows.size())) {
    return;
  }
  const auto g = static_cast<size_t>(group);
  sel_.visibleFrames = group;
  sel_.frameTab[g] = row;
  sel_.selectedRow[g] = row;
  const RegisterDesc* r = FindRegister(static_cast<Group>(group), row);
  // The inner call selects row 0 of the page list and notifies once; page groups hold no page
  // windows, so the recursion goes one level deep.
  if (r != nullptr && r->kind == RowKind::PageWindow) {
    // The page windows have no fields of their own: show the page list instead.
    const int pageGroup = static_cast<int>(r->window.pages);
    sel_.listTab = pageGroup;
    SelectListRow(pageGroup, 0);
    return;
  }
  NotifySelection();
}

void Panel::ShowListTab(int group) {
  if (group < 0 || group > 2) return;
  sel_.listTab = group;
  NotifySelection();
}

void Panel::MarkWriteRow(int group, int row) {
  if (group < 0 || group > 2) return;
  sel_.markedWriteRow[static_cast<size_t>(group)] = row;
  NotifySelection();
}

void Panel::MarkReadRow(int group, int row) {
  if (group < 0 || group > 2) return;
  sel_.markedReadRow[static_cast<size_t>(group)] = row;
  NotifySelection();
}

void Panel::ShowCommandTab(int tab) {
  sel_.commandTab = tab;
  NotifySelection();
}

void Panel::SetChecked(int id, bool checked) {
  Control& c = controls_[static_cast<size_t>(id)];
  // A call on a non-check box, or with the current state, changes nothing and runs no event;
  // otherwise observers hear first, then the event runs.
  if (c.kind != FieldKind::Check || c.checked == checked) return;
  c.checked = checked;
  NotifyControl(id);
  RaiseEvent(id);
}

void Panel::SetOption(int id, int option) {
  Control& c = controls_[static_cast<size_t>(id)];
  if (c.kind != FieldKind::Combo || option == c.option) return;
  // Only field controls are combo boxes, so FieldOf finds the option list here.
  if (option < 0 || option >= static_cast<int>(FieldOf(c).options.size())) return;
  c.option = option;
  NotifyControl(id);
  RaiseEvent(id);
}

void Panel::SetText(int id, std::string text) {
  Control& c = controls_[static_cast<size_t>(id)];
  if (c.kind != FieldKind::Text || c.text == text) return;
  c.text = std::move(text);
  NotifyControl(id);
  RaiseEvent(id);
}

void Panel::TypeText(int id, std::string_view typed) {
  constexpr int kBackspace = 8;
  // Clearing runs the Change event when the box had text, as the first step of a typed entry
  // would.
  SetText(id, "");
  for (char ch : typed) {
    const int code =
        FilterKey(controls_[static_cast<size_t>(id)].filter, static_cast<unsigned char>(ch));
    // The filter's returned code, not the typed character, is what goes in; 0 drops the key and 8
    // deletes the last character.
    if (code == 0) continue;
    std::string text = controls_[static_cast<size_t>(id)].text;
    if (code == kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
    } else {
      // A character beyond maxChars is dropped: with maxChars 2, typing "123" leaves "12", with
      // events for "1" and "12" only.
      if (!FitsTyped(controls_[static_cast<size_t>(id)], text.size() + 1)) continue;
      text += static_cast<char>(code);
    }
    SetText(id, std::move(text));
  }
}

void Panel::FireEvent(int id) {
  // Ids outside the control list are ignored.
  if (id >= 0 && id < ControlCount()) RaiseEvent(id);
}

void Panel::RaiseEvent(int id) {
  const Control& c = controls_[static_cast<size_t>(id)];
  if (c.role == ControlRole::Frequency) {
    // Calculator boxes only call the callback, if one is set; they never run a register rule.
    if (onFrequencyChanged) onFrequencyChanged(id);
    return;
  }
  // The trigger lists are fixed once the controls are built; nested runs only read them.
  for (int reg : triggers_[static_cast<size_t>(id)]) EncodeRegister(reg, id);
}

const std::string& Panel::Label(const std::string& name) const {
  // A static empty string keeps the returned reference valid for unknown names.
  static const std::string kEmpty;
  auto it = labels_.find(name);
  return it == labels_.end() ? kEmpty : it->second;
}

void Panel::SetLabel(const std::string& name, std::string text) {
  // operator[] adds a missing label; observers are told only when the text differs.
  std::string& slot = labels_[name];
  if (slot == text) return;
  slot = std::move(text);
  for (PanelObserver* o : observers_) o->LabelChanged(name);
}

void Panel::ClearLog() {
  SetLogText("");
}

void Panel::AppendLog(std::string_view text) {
  log_.append(text);
  // The insertion point goes back to the start after an append.
  logInsert_ = 0;
  NotifyLog();
}

void Panel::InsertLog(std::string_view text) {
  // Clamping keeps the insert within the log; successive inserts follow each other, so "a" then
  // "b" at 0 gives "ab" before the old text.
  logInsert_ = std::min(logInsert_, log_.size());
  log_.insert(logInsert_, text);
  logInsert_ += text.size();
  NotifyLog();
}

void Panel::SetLogText(std::string text) {
  log_ = std::move(text);
  logInsert_ = 0;
  NotifyLog();
}

void Panel::SetStatus(std::string text) {
  status_ = std::move(text);
  for (PanelObserver* o : observers_) o->StatusChanged();
}

void Panel::RemoveObserver(PanelObserver* o) {
  // Removes every registration of the observer, not only the first.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Panel::NotifyControl(int id) {
  for (PanelObserver* o : observers_) o->ControlChanged(id);
}
void Panel::NotifyRow(int slot) {
  for (PanelObserver* o : observers_) o->RowChanged(slot);
}
void Panel::NotifySelection() {
  for (PanelObserver* o : observers_) o->SelectionChanged();
}
void Panel::NotifyLog() {
  for (PanelObserver* o : observers_) o->LogChanged();
}

}  // namespace rfreg
