// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_search.h"

#include <algorithm>
#include <cctype>

namespace rfreg {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The byte goes through unsigned char because std::tolower needs a non-negative value for bytes
  // above 127.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // An all-blank query comes back empty, so SearchFields returns no hits.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string FullLabel(const FieldDesc& f) {
  return f.label2.empty() ? f.label : f.label + " " + f.label2;
}

}  // namespace

std::vector<FieldHit> SearchFields(std::string_view query) {
  std::vector<FieldHit> hits;
  const std::string wanted = Lower(Trimmed(query));
  if (wanted.empty()) return hits;
  for (const RegisterDesc& r : RegisterTable()) {
    // A caption match brings in every field of that register, whatever their own texts.
    const bool inCaption = Lower(r.listCaption).find(wanted) != std::string::npos ||
                           Lower(r.frameCaption).find(wanted) != std::string::npos;
    for (const FieldDesc& f : r.fields) {
      const std::string control = ControlName(f);
      // The parts are joined with line breaks, so a query without one cannot match across the end
      // of one part and the start of the next.
      const std::string haystack = Lower(control + '\n' + FullLabel(f) + '\n' + f.bitLabel);
      if (!inCaption && haystack.find(wanted) == std::string::npos) continue;
      // The hit text is the full label followed by the register's list caption in parentheses.
      hits.push_back({&r, &f, control, FullLabel(f) + "  (" + r.listCaption + ")"});
    }
  }
  return hits;
}

std::string FieldDescription(const RegisterDesc& reg, const FieldDesc& field) {
  // Four lines: the label, the register id and its frame caption, the bit label and the control
  // name.
  return FullLabel(field) + "\nRegister " + RegisterId(reg) + " - " + reg.frameCaption + "\nBits " +
         field.bitLabel + "\nControl " + ControlName(field);
}

}  // namespace rfreg
