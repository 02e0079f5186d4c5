// SPDX-License-Identifier: GPL-3.0-or-later
// Lookups and derived facts over the register tables.
#include "model/fields.h"

#include <array>
#include <cctype>
#include <map>
#include <stdexcept>

namespace rfreg {
namespace {

// SlotOf adds a register's number to its group's base: group 1, number 3 gives slot 23.
constexpr std::array<int, 3> kSlotBase = {0, 20, 40};

}  // namespace

std::string ControlName(const FieldDesc& f) {
  // A field with a negative index has one control named by its array alone; otherwise the index is
  // appended: "Text_FEP", 0 gives "Text_FEP_0".
  if (f.index < 0) return f.array;
  return BoxName(f.array, f.index);
}

std::string BoxName(std::string_view array, int index) {
  return std::string(array) + "_" + std::to_string(index);
}

int FieldMax(const FieldDesc& f) {
  switch (f.kind) {
    case FieldKind::Check:
      return 1;
    case FieldKind::Combo:
      // The highest option index; a combo with no options yields -1.
      return static_cast<int>(f.options.size()) - 1;
    case FieldKind::Text:
      break;
  }
  // The MRCT box holds all ten bits although only six of them land in its own register.
  return (1 << RunsWidth(f.runs)) - 1;
}

std::string FieldShortName(const FieldDesc& f) {
  // The label up to its first '[', blank, ':' or '-': "FEP - FIFO end pointer" gives "FEP"; a
  // label without any of these is returned whole.
  const auto end = f.label.find_first_of("[ :-");
  return f.label.substr(0, end);
}

int SlotOf(Group group, int number) {
  return kSlotBase[static_cast<size_t>(group)] + number;
}

int RowCount(Group group) {
  int rows = 0;
  // Every table row of the group counts, whatever its kind.
  for (const RegisterDesc& r : RegisterTable()) rows += r.group == group ? 1 : 0;
  return rows;
}

// The first row of the group with that number in table order; null when there is none.
const RegisterDesc* FindRegister(Group group, int number) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.group == group && r.number == number) return &r;
  }
  return nullptr;
}

const RegisterDesc* FindRegisterBySlot(int slot) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.slot == slot) return &r;
  }
  return nullptr;
}

std::string RegisterId(const RegisterDesc& r) {
  // The ID/FIFO row is a list row without a register, so it has no id.
  if (r.kind == RowKind::IdFifo) return "";
  static constexpr const char* kPrefix[] = {"", "PA", "PB"};
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Only the low byte of the number is used, as two upper-case hex digits: group 1, number 13
  // gives "PA0D".
  const auto n = static_cast<unsigned>(r.number) & 0xFFu;
  return std::string(kPrefix[static_cast<int>(r.group)]) + kHex[n >> 4] + kHex[n & 0x0Fu];
}

const RegisterDesc* FindRegisterById(std::string_view id) {
  // "0x0F" names the register as "0F" does: people write hex with its prefix.
  if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X')) id.remove_prefix(2);
  if (id.empty()) return nullptr;
  for (const RegisterDesc& r : RegisterTable()) {
    const std::string own = RegisterId(r);
    // The ID/FIFO row's empty id never matches, since an empty id was refused above.
    if (own.size() != id.size()) continue;
    bool same = true;
    for (size_t i = 0; i < own.size() && same; ++i) {
      // The input is upper-cased before comparing, so "pa0d" and "0xpa0d" both find PA0D.
      same = std::toupper(static_cast<unsigned char>(id[i])) == own[i];
    }
    if (same) return &r;
  }
  return nullptr;
}

const RegisterDesc& PageWindowOf(Group pages) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.kind == RowKind::PageWindow && r.window.pages == pages) return r;
  }
  // A table without a window row for the group throws out_of_range.
  throw std::out_of_range("no page window for page group " +
                          std::to_string(static_cast<int>(pages)));
}

const RegisterDesc& IdFifoRow() {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.kind == RowKind::IdFifo) return r;
  }
  throw std::out_of_range("no ID/FIFO row");
}

const std::vector<const RegisterDesc*>& LoadAllOrder() {
  // Built once, in table order within each part: main registers before the first page window, then
  // all page registers, then main registers after the windows, then the ID/FIFO row. The window
  // rows themselves are left out.
  static const std::vector<const RegisterDesc*> order = [] {
    std::vector<const RegisterDesc*> below, pages, above, id;
    bool pastWindows = false;
    for (const RegisterDesc& r : RegisterTable()) {
      switch (r.kind) {
        case RowKind::PageWindow:
          // Set at the first window and never cleared, so every main register after any window
          // lands in `above`.
          pastWindows = true;
          break;
        case RowKind::IdFifo:
          id.push_back(&r);
          break;
        case RowKind::Register:
          if (r.group != Group::Main) {
            pages.push_back(&r);
          } else {
            (pastWindows ? above : below).push_back(&r);
          }
          break;
      }
    }
    for (auto* part : {&pages, &above, &id}) below.insert(below.end(), part->begin(), part->end());
    return below;
  }();
  return order;
}

int ValueDigits(const RegisterDesc& r) {
  // The Btn CMD row is 24 bits wide, so it shows six hex digits; every other row shows four.
  return r.hook == RegHook::BtnCmd ? 6 : 4;
}

namespace {

// Fields with bits in another register than their own (MRCT's high part), both ways
// round, by slot: found in one walk over the table.
struct CrossRegisterIndex {
  // Keyed by slot. A field gets one entry for each of its runs in another register, so it can
  // appear more than once.
  std::map<int, std::vector<const FieldDesc*>> reaching;   // by the register reached
  std::map<int, std::vector<const RegisterDesc*>> reached;  // by the field's register
};

const CrossRegisterIndex& CrossRegister() {
  static const CrossRegisterIndex index = [] {
    CrossRegisterIndex built;
    for (const RegisterDesc& own : RegisterTable()) {
      for (const FieldDesc& f : own.fields) {
        for (const BitRun& run : f.runs) {
          if (run.Own()) continue;
          const RegisterDesc* other = FindRegisterById(run.cell);
          built.reaching[other->slot].push_back(&f);
          // The same register is pushed once per such run, so duplicates are possible.
          built.reached[own.slot].push_back(other);
        }
      }
    }
    return built;
  }();
  return index;
}

template <class T>
const std::vector<T>& AtSlot(const std::map<int, std::vector<T>>& bySlot, int slot) {
  // A static empty vector lets a slot without entries still be returned by reference.
  static const std::vector<T> none;
  const auto it = bySlot.find(slot);
  return it == bySlot.end() ? none : it->second;
}

}  // namespace

const std::vector<const FieldDesc*>& FieldsReaching(const RegisterDesc& r) {
  return AtSlot(CrossRegister().reaching, r.slot);
}

const std::vector<const RegisterDesc*>& RegistersReached(const RegisterDesc& r) {
  return AtSlot(CrossRegister().reached, r.slot);
}

FieldRef FieldByControl(std::string_view control) {
  static const auto index = [] {
    std::map<std::string, FieldRef, std::less<>> byName;
    for (const RegisterDesc& r : RegisterTable()) {
      // emplace keeps the first field when two fields share a control name.
      for (const FieldDesc& f : r.fields) byName.emplace(ControlName(f), FieldRef{r, f});
    }
    return byName;
  }();
  const auto it = index.find(control);
  // Control names are exact and case-sensitive.
  if (it == index.end()) throw std::out_of_range("unknown control " + std::string(control));
  return it->second;
}

FieldRef FieldByName(std::string_view registerId, std::string_view shortName) {
  if (const RegisterDesc* r = FindRegisterById(registerId)) {
    for (const FieldDesc& f : r->fields) {
      // The first field whose short name matches exactly, letter case included.
      if (FieldShortName(f) == shortName) return {*r, f};
    }
  }
  throw std::out_of_range("no field " + std::string(registerId) + "." + std::string(shortName));
}

const StatusField& StatusFieldByName(std::string_view registerId, std::string_view shortName) {
  if (const RegisterDesc* r = FindRegisterById(registerId)) {
    for (const StatusField& f : r->status) {
      // A status label is compared up to its first '['; a label without one is compared whole.
      if (std::string_view(f.label).substr(0, f.label.find('[')) == shortName) return f;
    }
  }
  throw std::out_of_range("no status field " + std::string(registerId) + "." +
                          std::string(shortName));
}

}  // namespace rfreg
