#include "model/panel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rfreg {

namespace {

int64_t WholePart(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(v, -9.0e15, 9.0e15)));
}

// Value placed into the register for a split field's value v.
double PlaceSplit(Split split, int64_t v) {
  switch (split) {
    case Split::Eth:
      return static_cast<double>(((v & 3) << 7) + (((v & 4) >> 2) << 15));
    case Split::Pml:
      return static_cast<double>((v & 3) + (((v & 4) >> 2) << 15));
    case Split::Idl:
      return static_cast<double>(((v & 1) << 2) + (((v & 2) >> 1) << 14));
    case Split::Mrct:
      return static_cast<double>((v & 0x3F) << 5);
    case Split::None:
      break;
  }
  return 0;
}

}  // namespace

int32_t& RegisterCell(RegisterImage& image, const RegisterDesc& r) {
  return CellOf(r, image.MainReg, image.PageAReg, image.PageBReg);
}

int32_t RegisterCell(const RegisterImage& image, const RegisterDesc& r) {
  return CellOf(r, image.MainReg, image.PageAReg, image.PageBReg);
}

Panel::Panel() {
  BuildControls();
  BuildLists();
  for (const char* name :
       {"rcounter_0", "rcounter_1", "ncounter_0", "ncounter_1", "lbl_TxDevFreq_0", "lbl_FIFO_0"}) {
    labels_[name] = "";
  }
  labels_["caption"] = kLabelName;
  log_ = " ";
}

void Panel::BuildControls() {
  const auto& table = RegisterTable();
  fieldControls_.resize(table.size());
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
      if (f.kind == FieldKind::Text) c.text = "0";
      const int id = add(std::move(c));
      fieldControls_[r].push_back(id);
      if (f.hasEvent) triggers_[static_cast<size_t>(id)].push_back(static_cast<int>(r));
    }
  }
  for (const char* box : {"crystal_freq", "compare_freq", "RF_freq"}) {
    for (int i = 0; i < 2; ++i) {
      Control c;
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
      c.role = r.kind == RowKind::IdFifo ? ControlRole::IdCode : ControlRole::ByteBox;
      c.text = "00";
      c.maxChars = 2;
      c.filter = KeyFilter::Hex;
      add(std::move(c));
    }
  }
}

void Panel::BuildLists() {
  for (const RegisterDesc& r : RegisterTable()) {
    const int row = r.number;
    RegListName[static_cast<size_t>(r.slot)] = r.listCaption;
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
  return RegisterTable()[static_cast<size_t>(c.reg)].fields[static_cast<size_t>(c.field)];
}

void Panel::RefreshRegRow(int slot) {
  const RegisterDesc* r = FindRegisterBySlot(slot);
  if (r == nullptr) return;
  const int g = static_cast<int>(r->group);
  const int row = r->number;
  ListGroup& list = lists_[static_cast<size_t>(g)];
  if (row < static_cast<int>(list.rows.size())) {
    // The 24-bit row keeps its value apart with blanks, not with the tab stop.
    const std::string separator = ValueDigits(*r) > 4 ? std::string(6, ' ') : std::string("\t");
    list.rows[static_cast<size_t>(row)] = RegListName[static_cast<size_t>(slot)] + separator +
                                          "0x" + RegListValue[static_cast<size_t>(slot)];
    NotifyRow(slot);
  }
  ConfigDirty = -1;
  if (g == 0) SelectListRow(0, row);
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
  if (c.kind != FieldKind::Check || c.checked == checked) return;
  c.checked = checked;
  NotifyControl(id);
  RaiseEvent(id);
}

void Panel::SetOption(int id, int option) {
  Control& c = controls_[static_cast<size_t>(id)];
  if (c.kind != FieldKind::Combo || option == c.option) return;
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
  SetText(id, "");
  for (char ch : typed) {
    const int code =
        FilterKey(controls_[static_cast<size_t>(id)].filter, static_cast<unsigned char>(ch));
    if (code == 0) continue;
    std::string text = controls_[static_cast<size_t>(id)].text;
    if (code == kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
    } else {
      const int limit = controls_[static_cast<size_t>(id)].maxChars;
      if (limit > 0 && static_cast<int>(text.size()) >= limit) continue;
      text += static_cast<char>(code);
    }
    SetText(id, std::move(text));
  }
}

void Panel::FireEvent(int id) {
  if (id >= 0 && id < ControlCount()) RaiseEvent(id);
}

void Panel::RaiseEvent(int id) {
  const Control& c = controls_[static_cast<size_t>(id)];
  if (c.role == ControlRole::Frequency) {
    if (onFrequencyChanged) onFrequencyChanged(id);
    return;
  }
  // The trigger lists are fixed once the controls are built; nested runs only read them.
  for (int reg : triggers_[static_cast<size_t>(id)]) EncodeRegister(reg, id);
}

const std::string& Panel::Label(const std::string& name) const {
  static const std::string kEmpty;
  auto it = labels_.find(name);
  return it == labels_.end() ? kEmpty : it->second;
}

void Panel::SetLabel(const std::string& name, std::string text) {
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
  logInsert_ = 0;
  NotifyLog();
}

void Panel::InsertLog(std::string_view text) {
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
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

// ---------------------------------------------------------------------------
// The field editing rule

bool Panel::RunGuard(int reg, int trigger) {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  const bool changeTrigger =
      trigger >= 0 && controls_[static_cast<size_t>(trigger)].kind == FieldKind::Text;
  const bool guarded = !r.guarded.empty() && (r.guardMode == GuardMode::AllEvents || changeTrigger);
  for (size_t i = 0; i < r.guarded.size(); ++i) {
    if (r.hook == RegHook::Fifo && i == 1) {
      // The byte count follows FEP even when the PSA check then stops the rule.
      const double fep = LeadingNumber(Get("Text_FEP_0").text);
      SetLabel("lbl_FIFO_0", "Byte count=" + DecimalText(WholePart(fep) + 1));
    }
    if (!guarded) continue;
    const int id = Id(r.guarded[i]);
    const Control& c = controls_[static_cast<size_t>(id)];
    if (c.text.empty()) return false;
    const int max = FieldMax(FieldOf(c));
    const std::optional<double> n = ParseNumber(c.text);
    std::string replacement;
    if (!n || *n > max) {
      replacement = DecimalText(max);
    } else if (*n < 0) {
      replacement = "0";
    } else if (*n != std::trunc(*n)) {
      replacement = DecimalText(WholePart(*n));
    }
    // The replacement is a Change of the box: its event runs this rule again, nested.
    if (!replacement.empty()) SetText(id, replacement);
  }
  return true;
}

double Panel::FieldValue(const Control& c, const FieldDesc& f) const {
  switch (f.kind) {
    case FieldKind::Check:
      return c.checked ? 1 : 0;
    case FieldKind::Combo:
      return c.option;
    case FieldKind::Text:
      break;
  }
  return LeadingNumber(c.text);
}

double Panel::ComputeValue(int reg) const {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  double sum = 0;
  for (int id : fieldControls_[static_cast<size_t>(reg)]) {
    const Control& c = controls_[static_cast<size_t>(id)];
    const FieldDesc& f = r.fields[static_cast<size_t>(c.field)];
    if (r.hook == RegHook::PllI && !f.hasEvent) continue;  // IP comes from the stored value
    const double v = FieldValue(c, f);
    if (f.split != Split::None) {
      sum += PlaceSplit(f.split, WholePart(v));
    } else {
      sum += std::ldexp(v, f.lo);
    }
  }
  if (r.hook == RegHook::PllI) sum += RegisterCell(image, r) & 0x1FF;
  if (r.hook == RegHook::Syn) {
    const int64_t mrct = WholePart(LeadingNumber(Get("Text_Page15_5").text));
    sum += static_cast<double>(((mrct & 0x3C0) >> 6) << 12);
  }
  return std::nearbyint(sum);  // one rounding, halves to even
}

void Panel::StoreValue(int reg, double v) {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  RegisterCell(image, r) = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

void Panel::WriteListText(int reg) {
  const RegisterDesc& r = RegisterTable()[static_cast<size_t>(reg)];
  // A value without a valid text (negative, too wide) keeps the previous text.
  if (auto text = HexValueText(RegisterCell(image, r), ValueDigits(r))) {
    RegListValue[static_cast<size_t>(r.slot)] = *text;
  }
  RefreshRegRow(r.slot);
}

void Panel::EncodeRegister(int reg, int trigger) {
  const auto& table = RegisterTable();
  if (reg < 0 || reg >= static_cast<int>(table.size())) return;
  const RegisterDesc& r = table[static_cast<size_t>(reg)];
  if (r.fields.empty()) return;
  if (!RunGuard(reg, trigger)) return;
  StoreValue(reg, ComputeValue(reg));
  if (r.hook == RegHook::Wcal && trigger >= 0 &&
      controls_[static_cast<size_t>(trigger)].kind == FieldKind::Text) {
    // MRCT also feeds SYN: its row is refreshed before this one.
    for (size_t s = 0; s < table.size(); ++s) {
      if (table[s].hook != RegHook::Syn) continue;
      StoreValue(static_cast<int>(s), ComputeValue(static_cast<int>(s)));
      WriteListText(static_cast<int>(s));
    }
  }
  WriteListText(reg);
  if (r.hook == RegHook::TxI && onTxIEncoded) onTxIEncoded();
}

// ---------------------------------------------------------------------------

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
