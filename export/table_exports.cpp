// SPDX-License-Identifier: GPL-3.0-or-later
// JSON and CSV: the register values, one entry per field control, and the bytes of
// the byte-string pages and the ID code.
#include <nlohmann/json.hpp>

#include "export/exports.h"
#include "export/field_rows.h"
#include "export/load_all_writes.h"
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

// One byte of a byte-string page kept in boxes (PB09, PB0A, PB0C) or of the ID code,
// as Load All and Write ID send it: `index` counts in the order the chip gets them.
struct ByteRow {
  std::string reg;      // "PB09", "ID"
  std::string control;  // the box: "Text_PagePB9_15"
  int index;
  uint8_t value;
};

std::vector<ByteRow> ByteRows(const Snapshot& s) {
  std::vector<ByteRow> rows;
  const std::vector<PlannedWrite> plan = LoadAllPlanOf(s);
  for (const PlannedWrite& w : plan) {
    if (w.kind != WriteKind::Bytes || w.reg->bytes.boxes.empty()) continue;
    const BytePage& page = w.reg->bytes;
    for (size_t k = 0; k < w.bytes.size(); ++k) {
      rows.push_back({RegisterId(*w.reg), BoxName(page.boxes, page.count - 1 - static_cast<int>(k)),
                      static_cast<int>(k), w.bytes[k]});
    }
  }
  const BytePage& id = IdFifoRow().bytes;
  const std::vector<uint8_t> code = IdCodeOf(plan);
  for (size_t k = 0; k < code.size(); ++k) {
    rows.push_back({"ID", BoxName(id.boxes, id.count - 1 - static_cast<int>(k)),
                    static_cast<int>(k), code[k]});
  }
  return rows;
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
  // The byte strings and the ID code, each as the bytes in the order the chip gets them.
  nlohmann::ordered_json bytePages = nlohmann::ordered_json::object();
  nlohmann::ordered_json idCode = nlohmann::ordered_json::array();
  for (const ByteRow& b : ByteRows(s)) {
    nlohmann::ordered_json& into = b.reg == "ID" ? idCode : bytePages[b.reg];
    into.push_back(b.value);
  }
  const nlohmann::ordered_json doc = {
      {"registers", registers}, {"byte_pages", bytePages}, {"id_code", idCode}, {"fields", fields}};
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
  // Then one row per byte of the byte strings and the ID code: "byte 0" goes first.
  for (const ByteRow& b : ByteRows(s)) {
    out += b.reg + "," + b.control + ",byte " + DecimalText(b.index) + ",," + DecimalText(b.value) +
           "," + HexValueText(b.value, 2).value_or("") + "\r\n";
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
