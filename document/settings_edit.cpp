// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/settings_edit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace rfreg {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Only spaces are trimmed, not tabs; a text of nothing but spaces gives "".
std::string Trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// A small whole number written as plain digits ("0", "15"); nullopt for anything else.
std::optional<int> PlainNumber(std::string_view s) {
  // Nine digits at most keep any value within int.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars takes a leading minus for int, so "-0" would pass; the front check refuses it. A
  // plus sign or blanks already fail to parse, while "007" gives 7.
  if (ec != std::errc() || end != s.data() + s.size() || s.front() == '-') return std::nullopt;
  return value;
}

// The option a VALUE names: its position, or the one option whose text matches
// (exactly, else ignoring case and blanks around it).
int FindOption(const FieldDesc& f, std::string_view value, std::string* error) {
  const int count = static_cast<int>(f.options.size());
  // A plain number is always taken as a position, even when some option's text is those digits;
  // e.g. "5" with three options is an error, not a text match.
  if (const std::optional<int> pos = PlainNumber(value)) {
    if (*pos < count) return *pos;
    *error =
        "option " + std::string(value) + " is out of range (0-" + std::to_string(count - 1) + ")";
    return -1;
  }
  // Pass 0 wants the exact text; pass 1 runs only when nothing matched exactly and compares
  // upper-cased, space-trimmed texts. With options "Off" and "OFF", "Off" matches once in pass 0,
  // while " off " matches both in pass 1 and is ambiguous.
  for (int pass = 0; pass < 2; ++pass) {
    int found = -1;
    int matches = 0;
    for (int i = 0; i < count; ++i) {
      const std::string& text = f.options[static_cast<size_t>(i)];
      const bool same = pass == 0 ? text == value : Upper(Trimmed(text)) == Upper(Trimmed(value));
      if (same) {
        found = i;
        ++matches;
      }
    }
    if (matches == 1) return found;
    if (matches > 1) {
      *error = "option \"" + std::string(value) + "\" is ambiguous; give its position";
      return -1;
    }
  }
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? ", " : "") + std::to_string(i) + " \"" + f.options[static_cast<size_t>(i)] + "\"";
  *error = "no option \"" + std::string(value) + "\" (options: " + list + ")";
  return -1;
}

bool EditOne(Panel& panel, int id, std::string_view value, std::string* error) {
  const Control& c = panel.At(id);
  // Check and combo boxes are set here directly; a text box falls through to the checks below.
  switch (c.kind) {
    case FieldKind::Check:
      if (value != "0" && value != "1") {
        *error = "a check box takes 0 or 1, not \"" + std::string(value) + "\"";
        return false;
      }
      panel.SetChecked(id, value == "1");
      return true;
    case FieldKind::Combo: {
      const int option = FindOption(FieldOf(c), value, error);
      if (option < 0) return false;
      panel.SetOption(id, option);
      return true;
    }
    case FieldKind::Text:
      break;
  }
  // Each character goes through the box's key filter as typing would; a refused character refuses
  // the whole value before the panel is touched.
  for (char ch : value) {
    if (FilterKey(c.filter, static_cast<unsigned char>(ch)) == 0) {
      *error = "the box does not take the character '" + std::string(1, ch) + "'";
      return false;
    }
  }
  if (!FitsTyped(c, value.size())) {
    *error = "the box takes at most " + std::to_string(c.maxChars) + " characters";
    return false;
  }
  // Only a field's box needs the range check; other text boxes take any text that passed the
  // filter and the length limit.
  if (c.role == ControlRole::Field) {
    // What the box would keep as typed: the field's rule rewrites anything else (a
    // word to the largest value, "-5" to 0), which would store a value nobody gave.
    const int max = FieldMax(FieldOf(c));
    const std::optional<int> number = PlainNumber(value);
    if (!number || *number > max) {
      *error =
          "\"" + std::string(value) + "\" is not a whole number from 0 to " + std::to_string(max);
      return false;
    }
  }
  panel.TypeText(id, value);
  return true;
}

// The whitening seed is one field shown as one check box per bit (lowest bit last).
bool EditSeed(Panel& panel, const std::vector<int>& ids, std::string_view value,
              std::string* error) {
  // N check boxes hold N bits: seven boxes take 0 to 127.
  const int max = (1 << ids.size()) - 1;
  const std::optional<int> number = PlainNumber(value);
  if (!number || *number > max) {
    *error = "the field takes a number from 0 to " + std::to_string(max);
    return false;
  }
  const int v = *number;
  // Each box's bit is its field's lowest bit minus the lowest of all the boxes: with boxes at bits
  // 8 to 14, the value 5 checks the boxes at bits 8 and 10 and clears the rest.
  int lowest = FieldOf(panel.At(ids[0])).lo;
  for (int id : ids) lowest = std::min(lowest, FieldOf(panel.At(id)).lo);
  for (int id : ids) panel.SetChecked(id, ((v >> (FieldOf(panel.At(id)).lo - lowest)) & 1) != 0);
  return true;
}

}  // namespace

std::vector<int> ResolveTarget(const Panel& panel, std::string_view target, std::string* error) {
  // Without a dot the target is a control name; with one it is REGISTER.FIELD, split at the first
  // dot.
  const size_t dot = target.find('.');
  if (dot == std::string_view::npos) {
    const int id = panel.Find(target);
    if (id < 0) {
      *error = "unknown control \"" + std::string(target) + "\"";
      return {};
    }
    return {id};
  }
  const std::string_view regId = target.substr(0, dot);
  // The field name compares without regard to case; the register id goes to FindRegisterById as
  // given.
  const std::string field = Upper(target.substr(dot + 1));
  const RegisterDesc* r = FindRegisterById(regId);
  if (r == nullptr) {
    *error = "unknown register \"" + std::string(regId) + "\" (use 00-0F, PA00-PA0F, PB00-PB14)";
    return {};
  }
  // The register's position in the table indexes the Panel's field controls, whose i-th entry is
  // the control of field i.
  const int reg = static_cast<int>(r - RegisterTable().data());
  std::vector<int> ids;
  std::vector<std::string> known;
  std::string names;
  for (size_t i = 0; i < r->fields.size(); ++i) {
    const std::string name = FieldShortName(r->fields[i]);
    // `known` keeps each short name once for the error's list, as several fields may share a name.
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      known.push_back(name);
      names += (names.empty() ? "" : " ") + name;
    }
    if (Upper(name) == field) ids.push_back(panel.FieldControls(reg)[i]);
  }
  if (ids.empty()) {
    *error = "register " + RegisterId(*r) + " has no field \"" +
             std::string(target.substr(dot + 1)) + "\"" +
             (names.empty() ? std::string(" (it has no fields)") : " (fields: " + names + ")");
    return {};
  }
  // Several matches are accepted only when every one is a seed bit, which EditSeed sets together;
  // otherwise the user has to name one control.
  const bool seed =
      std::all_of(ids.begin(), ids.end(), [&](int id) { return FieldOf(panel.At(id)).seedBit; });
  if (ids.size() > 1 && !seed) {
    std::string controls;
    for (int id : ids) controls += " " + panel.At(id).name;
    *error = "field \"" + std::string(target) + "\" is ambiguous; name the control:" + controls;
    return {};
  }
  return ids;
}

bool ApplyEdit(Panel& panel, std::string_view edit, std::string* error) {
  // The target ends at the first '='; any later '=' belongs to the value.
  const size_t eq = edit.find('=');
  if (eq == std::string_view::npos) {
    *error = "\"" + std::string(edit) + "\" is not an edit: use CONTROL=VALUE or REG.FIELD=VALUE";
    return false;
  }
  const std::string_view target = edit.substr(0, eq);
  const std::string_view value = edit.substr(eq + 1);
  const std::vector<int> ids = ResolveTarget(panel, target, error);
  if (ids.empty()) return false;
  std::string why;
  const bool ok =
      ids.size() > 1 ? EditSeed(panel, ids, value, &why) : EditOne(panel, ids[0], value, &why);
  // The reason is prefixed with the target as given, so the message names the control or field
  // that refused the value.
  if (!ok) *error = std::string(target) + ": " + why;
  return ok;
}

}  // namespace rfreg
