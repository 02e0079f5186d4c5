// SPDX-License-Identifier: GPL-3.0-or-later
// The C header: valid C99 and C++, safe to include twice.
#include <string>
#include <vector>

#include "export/exports.h"
#include "export/field_rows.h"
#include "export/load_all_writes.h"
#include "model/text.h"

namespace rfreg {
namespace {

// Opens the include guard and defines RFREG_MAYBE_UNUSED. The guard closes only with the last line
// CHeaderText appends, so every definition in between is guarded.
constexpr char kPreamble[] =
    "/* Register settings of the RF transceiver, written by rfreg.\n"
    " *\n"
    " * RFREG_<id>         value of a 16-bit register\n"
    " * rfreg_<id>[]       a byte-string page, bytes in the order they go to the chip\n"
    " * rfreg_load_all[]   every register write of Load All, in its order: count 0\n"
    " *                    writes value to addr, count n writes the n bytes to addr\n"
    " * rfreg_id_code[]    the ID code, in the order Write ID sends it\n"
    " */\n"
    "#ifndef RFREG_SETTINGS_H\n"
    "#define RFREG_SETTINGS_H\n"
    "\n"
    "#include <stdint.h>\n"
    "\n"
    "/* Firmware includes this in many files, most of which use none of the arrays. */\n"
    "#if defined(__GNUC__) || defined(__clang__)\n"
    "#define RFREG_MAYBE_UNUSED __attribute__((unused))\n"
    "#else\n"
    "#define RFREG_MAYBE_UNUSED\n"
    "#endif\n"
    "\n";

// The member order matches the initializers written into rfreg_load_all: address, byte count,
// value, bytes pointer.
constexpr char kWriteStruct[] =
    "struct rfreg_write {\n"
    "  uint8_t addr;\n"
    "  uint8_t count;\n"
    "  uint16_t value;\n"
    "  const uint8_t *bytes;\n"
    "};\n"
    "\n";

// Prefixes "0x" to the digits HexValueText gives for a width of `digits`; the value is passed on
// as int64_t.
std::string Hex(uint64_t value, int digits) {
  return "0x" + HexValueText(static_cast<int64_t>(value), digits).value_or("");
}

// Texts from the table and from boxes inside a comment: printable ASCII only, and
// never the end of the comment.
std::string CommentText(const std::string& text) {
  std::string out;
  // Every byte outside 0x20..0x7E becomes '?', so a Latin-1 character in a label turns into one
  // '?'.
  for (unsigned char ch : text) {
    const bool printable = ch >= 0x20 && ch < 0x7F;
    if (!printable) {
      out += '?';
    } else if (ch == '/' && !out.empty() && out.back() == '*') {
      out += ' ';
      out += '/';
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

// "/* [0A] Rx I" and one line per field: name, bits, number and option text.
std::string RegisterComment(const RegisterDesc& r, const std::vector<FieldRow>& rows) {
  std::string out = "/* " + CommentText(r.listCaption) + "\n";
  for (const FieldRow& row : rows) {
    // `rows` holds the fields of every register; only those whose reg points at `r` are listed, in
    // FieldRows order.
    if (row.reg != &r) continue;
    out += " *   " + CommentText(row.name) + " (" + row.bits + ") = " + DecimalText(row.value);
    // Only combo boxes add the quoted option text; check and text boxes show the number alone.
    if (row.field->kind == FieldKind::Combo) out += " \"" + CommentText(row.text) + "\"";
    out += "\n";
  }
  return out + " */\n";
}

std::string ByteList(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // No separator before the first byte and a line break before every eighth, so 10 bytes give a
    // line of 8 and a line of 2.
    out += i == 0 ? "" : (i % 8 == 0 ? ",\n    " : ", ");
    out += Hex(bytes[i], 2);
  }
  return out;
}

std::string ArrayName(const RegisterDesc& r) {
  return "rfreg_" + RegisterId(r);
}

}  // namespace

std::string CHeaderText(const Snapshot& s) {
  const std::vector<FieldRow> rows = FieldRows(s);
  const std::vector<PlannedWrite> plan = LoadAllPlanOf(s);
  std::string out = kPreamble;

  for (const RegisterDesc& r : RegisterTable()) {
    // Skips registers without fields and byte-string pages; the pages come out below as arrays.
    if (!HoldsValue(r) || r.bytes.count > 0) continue;
    out += RegisterComment(r, rows);
    // The cast to uint16_t keeps the low 16 bits, so a cell of -1 prints as 0xFFFFu.
    out += "#define RFREG_" + RegisterId(r) + " " + Hex(static_cast<uint16_t>(s.Value(r)), 4) +
           "u\n\n";
  }
  // The byte-string pages, with the bytes Load All sends for them.
  for (const PlannedWrite& w : plan) {
    // Only byte writes get an array, named after their register, so the rfreg_load_all entries
    // below can point at it by that name.
    if (w.kind != WriteKind::Bytes) continue;
    out += RegisterComment(*w.reg, rows);
    out += "RFREG_MAYBE_UNUSED static const uint8_t " + ArrayName(*w.reg) + "[" +
           DecimalText(w.bytes.size()) + "] = {\n    " + ByteList(w.bytes) + "};\n\n";
  }

  // The register writes; the ID code has a form of its own below.
  out += kWriteStruct;
  out += "RFREG_MAYBE_UNUSED static const struct rfreg_write rfreg_load_all[] = {\n";
  size_t count = 0;
  for (const PlannedWrite& w : plan) {
    const bool bytes = w.kind == WriteKind::Bytes;
    // Word, page-select and byte writes go into the table; any other kind of planned write is left
    // out here.
    if (!bytes && w.kind != WriteKind::Word && w.kind != WriteKind::PageSelect) continue;
    // count is the size of the write's byte list; bytes is the page's array for a byte write, and
    // 0 (a null pointer) otherwise.
    out += "    {" + Hex(w.address, 2) + "u, " + DecimalText(w.bytes.size()) + "u, " +
           Hex(w.value, 4) + "u, " + (bytes ? ArrayName(*w.reg) : "0") + "},\n";
    ++count;
  }
  // Counts the entries actually written, since skipped kinds make the plan longer than the table.
  out += "};\n#define RFREG_LOAD_ALL_COUNT " + DecimalText(count) + "\n\n";

  // Taken from the same plan, so the bytes match what Write ID sends.
  const std::vector<uint8_t> id = IdCodeOf(plan);
  out += "RFREG_MAYBE_UNUSED static const uint8_t rfreg_id_code[] = {" + ByteList(id) + "};\n";
  out += "#define RFREG_ID_CODE_LENGTH " + DecimalText(id.size()) + "\n\n";
  out += "#endif /* RFREG_SETTINGS_H */\n";
  return out;
}

}  // namespace rfreg
