// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/compare.h"

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "export/field_rows.h"
#include "model/text.h"

namespace rfreg {
namespace {

// The boxes of the calculator sit on this command tab.
constexpr char kFrequencyTab[] = "Frequency Setup";

bool SameState(const Control& a, const Control& b) {
  // All three state members are compared whatever the control's kind, so a difference in any of
  // them counts.
  return a.checked == b.checked && a.option == b.option && a.text == b.text;
}

// The row a box belongs to: the ID code row, or the byte-string page whose boxes it is.
std::string BoxOwner(const Control& c) {
  // The first table row whose box-array name, followed by '_', starts the control's name claims
  // the box; the result is empty when no row matches.
  for (const RegisterDesc& r : RegisterTable()) {
    const std::string& boxes = r.bytes.boxes;
    if (!boxes.empty() && c.name.size() > boxes.size() &&
        c.name.compare(0, boxes.size(), boxes) == 0 && c.name[boxes.size()] == '_') {
      return r.listCaption;
    }
  }
  return "";
}

// One type per kind: every field a number (text boxes of fields too), every box that
// is no field (frequencies, ID code, byte strings) its text.
nlohmann::ordered_json ControlJson(const Control& c) {
  // Field values become numbers even for text boxes, so --json readers get one type per kind.
  if (c.role == ControlRole::Field) return ControlNumber(c);
  return Utf8FromLatin1(c.text);
}

}  // namespace

// Registers are compared only where HoldsValue, in table order. Controls are compared by id up to
// the shorter snapshot, so extra controls in a longer one are ignored.
Comparison Compare(const Snapshot& a, const Snapshot& b) {
  Comparison c;
  for (const RegisterDesc& r : RegisterTable()) {
    if (!HoldsValue(r)) continue;
    if (a.Value(r) != b.Value(r)) c.registers.push_back({&r, a.Value(r), b.Value(r)});
  }
  for (size_t id = 0; id < a.controls.size() && id < b.controls.size(); ++id) {
    if (!SameState(a.controls[id], b.controls[id])) c.controls.push_back(static_cast<int>(id));
  }
  return c;
}

std::vector<DifferenceRow> DifferenceRows(const Comparison& c, const Snapshot& a,
                                          const Snapshot& b) {
  std::vector<DifferenceRow> rows;
  for (int id : c.controls) {
    // .at throws on an id outside either snapshot, so `c` must come from Compare on these same
    // snapshots.
    const Control& ca = a.controls.at(static_cast<size_t>(id));
    const Control& cb = b.controls.at(static_cast<size_t>(id));
    DifferenceRow row{.reg = {},
                      .field = ca.name,
                      .bits = {},
                      .a = ControlValueText(ca),
                      .b = ControlValueText(cb),
                      .control = id};
    switch (ca.role) {
      case ControlRole::Field: {
        const RegisterDesc& r = RegisterTable().at(static_cast<size_t>(ca.reg));
        row.reg = r.listCaption;
        row.field = FieldShortName(FieldOf(ca));
        row.bits = FieldBits(FieldOf(ca));
        break;
      }
      case ControlRole::Frequency:
        row.reg = kFrequencyTab;
        break;
      case ControlRole::IdCode:
      case ControlRole::ByteBox:
        row.reg = BoxOwner(ca);
        break;
    }
    rows.push_back(std::move(row));
  }
  for (const RegisterDifference& d : c.registers) {
    rows.push_back({.reg = d.reg->listCaption,
                    .field = {},
                    .bits = DecimalText(4 * ValueDigits(*d.reg) - 1) + ":0",
                    .a = RegisterValueText(*d.reg, d.a),
                    .b = RegisterValueText(*d.reg, d.b),
                    .control = -1});
  }
  return rows;
}

std::string ComparisonJson(const Comparison& c, const Snapshot& a, const Snapshot& b) {
  nlohmann::ordered_json registers = nlohmann::ordered_json::array();
  for (const RegisterDifference& d : c.registers) {
    registers.push_back({{"id", RegisterId(*d.reg)}, {"a", d.a}, {"b", d.b}});
  }
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (int id : c.controls) {
    const Control& ca = a.controls.at(static_cast<size_t>(id));
    const Control& cb = b.controls.at(static_cast<size_t>(id));
    nlohmann::ordered_json name = nullptr;
    if (ca.role == ControlRole::Field) name = FieldShortName(FieldOf(ca));
    // Non-field boxes get a null name; values are typed by ControlJson.
    fields.push_back(
        {{"control", ca.name}, {"name", name}, {"a", ControlJson(ca)}, {"b", ControlJson(cb)}});
  }
  const nlohmann::ordered_json doc = {{"registers", registers}, {"fields", fields}};
  // The trailing newline lets callers print the text as it is.
  return doc.dump(2) + "\n";
}

// Only the snapshot is kept, and the Document is discarded; on failure `out` is left as it was.
bool ReadSettingsFile(const std::string& path, Snapshot& out, std::string* error) {
  Document settings;
  if (!settings.Open(path, error)) return false;
  out = TakeSnapshot(settings.panel());
  return true;
}

// The same id indexes the snapshot and the panel, so both must share one control layout.
void TakeValue(Panel& panel, const Snapshot& from, int id) {
  const Control& wanted = from.controls.at(static_cast<size_t>(id));
  switch (wanted.kind) {
    case FieldKind::Check:
      panel.SetChecked(id, wanted.checked);
      return;
    case FieldKind::Combo:
      panel.SetOption(id, wanted.option);
      return;
    case FieldKind::Text:
      panel.SetText(id, wanted.text);
      return;
  }
}

void TakeAll(Panel& panel, const Snapshot& from, const Comparison& c) {
  // Two passes over the same list: non-field controls first, then field controls, so every field
  // is set after every box, whatever order Compare listed them in.
  for (const bool fields : {false, true}) {
    for (int id : c.controls) {
      const bool isField = from.controls.at(static_cast<size_t>(id)).role == ControlRole::Field;
      if (isField == fields) TakeValue(panel, from, id);
    }
  }
}

}  // namespace rfreg
