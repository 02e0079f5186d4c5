// SPDX-License-Identifier: GPL-3.0-or-later
// JSON and CSV: the register values and one entry per field control.
#include <nlohmann/json.hpp>

#include "export/exports.h"
#include "export/field_rows.h"
#include "model/text.h"

namespace rfreg {
namespace {

// RFC 4180: a field with a comma, a quote or a line break goes in quotes, its quotes
// doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  if (name == "c") return ExportFormat::CHeader;
  if (name == "json") return ExportFormat::Json;
  if (name == "csv") return ExportFormat::Csv;
  return std::nullopt;
}

std::string JsonText(const Snapshot& s) {
  nlohmann::ordered_json registers = nlohmann::ordered_json::object();
  for (const RegisterDesc& r : RegisterTable()) {
    if (HoldsValue(r)) registers[RegisterId(r)] = s.Value(r);
  }
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const FieldRow& row : FieldRows(s)) {
    std::string label = row.field->label;
    if (!row.field->label2.empty()) label += " " + row.field->label2;
    fields.push_back({{"register", RegisterId(*row.reg)},
                      {"control", row.control},
                      {"name", row.name},
                      {"label", Utf8FromLatin1(label)},
                      {"bits", row.bits},
                      {"value", row.value},
                      {"text", Utf8FromLatin1(row.text)}});
  }
  const nlohmann::ordered_json doc = {{"registers", registers}, {"fields", fields}};
  return doc.dump(2) + "\n";
}

std::string CsvText(const Snapshot& s) {
  std::string out = "register,control,name,bits,value,text\r\n";
  for (const FieldRow& row : FieldRows(s)) {
    for (const std::string& cell :
         {RegisterId(*row.reg), row.control, row.name, row.bits, DecimalText(row.value)}) {
      out += CsvField(cell) + ",";
    }
    out += CsvField(Utf8FromLatin1(row.text)) + "\r\n";
  }
  return out;
}

std::string ExportText(const Snapshot& s, ExportFormat format) {
  switch (format) {
    case ExportFormat::CHeader:
      return CHeaderText(s);
    case ExportFormat::Json:
      return JsonText(s);
    case ExportFormat::Csv:
      break;
  }
  return CsvText(s);
}

}  // namespace rfreg
