// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/load_all_writes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/text.h"

namespace rfreg {
namespace {

// A decimal byte box: a whole number 0..255, anything else is not a byte.
std::optional<uint8_t> DecimalByte(const std::string& text) {
  const std::optional<double> v = ParseNumber(text);
  if (!v || *v < 0 || *v > 255 || std::trunc(*v) != *v) return std::nullopt;
  return static_cast<uint8_t>(*v);
}

// The staging buffer keeps a byte whose box holds no byte, so such a byte goes out as
// the buffer held it: the buffer is carried from page to page as Load All carries it.
std::vector<uint8_t> StageBytes(const Snapshot& s, const RegisterDesc& r,
                                std::array<uint8_t, 41>& staged) {
  const size_t count = static_cast<size_t>(r.bytes.count);
  if (r.bytes.boxes.empty()) {
    // One byte per field from its decimal box, the most significant field first.
    for (size_t k = 0; k < r.fields.size() && k < count; ++k) {
      if (auto b = DecimalByte(s.Get(ControlName(r.fields[k])).text)) staged[k] = *b;
    }
  } else {
    // Hex boxes, the last box first.
    for (size_t k = 0; k < count; ++k) {
      const int box = static_cast<int>(count - 1 - k);
      const uint64_t v = AHex(s.Get(BoxName(r.bytes.boxes, box)).text);
      if (v <= 255) staged[k] = static_cast<uint8_t>(v);
    }
  }
  return {staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The cell of the select register with the page number in its select field; a field
// at the top of its register owns every bit above it too.
int32_t WithPage(int32_t cell, const FieldDesc& select, int page) {
  Insert(select.runs, page, [&](const BitRun&) -> int32_t& { return cell; }, TopBits::Own);
  return cell;
}

}  // namespace

std::vector<RegisterWrite> LoadAllWrites(const Snapshot& s) {
  // The main cells as Load All changes them on its way: page selects go into the
  // select register's cell, and only the byte-string pages leave theirs behind.
  std::vector<int32_t> main;
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.group != Group::Main) continue;
    main.resize(std::max(main.size(), static_cast<size_t>(r.number) + 1));
    main[static_cast<size_t>(r.number)] = s.Value(r);
  }
  std::array<uint8_t, 41> staged = s.byteRegs;
  std::vector<RegisterWrite> writes;
  auto word = [&](int address, int32_t value) {
    writes.push_back(
        {static_cast<uint8_t>(address), static_cast<uint16_t>(value & 0xFFFF), {}, nullptr});
  };

  for (const RegisterDesc* r : LoadAllOrder()) {
    if (r->kind != RowKind::Register) continue;
    // A row without "Load" is skipped as its write would be; a byte-string page is
    // sent by Load All itself.
    if (!r->writable && r->bytes.count == 0) continue;
    if (r->group == Group::Main) {
      word(r->number, main.at(static_cast<size_t>(r->number)));
      continue;
    }
    const RegisterDesc& window = PageWindowOf(r->group);
    const FieldRef select = FieldByControl(window.window.select);
    int32_t& selectCell = main.at(static_cast<size_t>(select.reg.number));
    const int32_t before = selectCell;
    selectCell = WithPage(selectCell, select.field, r->number);
    word(select.reg.number, selectCell);
    if (r->bytes.count > 0) {
      writes.push_back({static_cast<uint8_t>(window.number), 0, StageBytes(s, *r, staged), r});
      continue;
    }
    word(window.number, s.Value(*r));
    selectCell = before;
  }
  return writes;
}

std::vector<uint8_t> IdCodeBytes(const Snapshot& s) {
  const int lengthIndex = s.Get(ControlName(FieldByName("PA0E", "IDL").field)).option;
  const BytePage& id = IdFifoRow().bytes;
  const int length = std::min(2 * (lengthIndex + 1), id.count);
  std::vector<uint8_t> bytes;
  for (int k = 0; k < length; ++k) {
    // Only the low byte of each box's value is sent.
    bytes.push_back(static_cast<uint8_t>(AHex(s.Get(BoxName(id.boxes, id.count - 1 - k)).text)));
  }
  return bytes;
}

}  // namespace rfreg
