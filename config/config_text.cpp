// SPDX-License-Identifier: GPL-3.0-or-later
// The 124-line text of a configuration file, both ways.
#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"

namespace rfreg {

namespace {

constexpr size_t kLineCount = 124;
constexpr const char* kFrequencyRows[] = {"crystal_freq", "compare_freq", "RF_freq"};

std::string Indexed(const char* array, int index) {
  return BoxName(array, index);
}

// The byte-string pages with boxes of their own, in file order (table order: key, data,
// nonce).
std::vector<const RegisterDesc*> BytePages() {
  std::vector<const RegisterDesc*> pages;
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.kind == RowKind::Register && !r.bytes.boxes.empty()) pages.push_back(&r);
  }
  return pages;
}

// The first `kLineCount` lines; a line ends at CR LF, LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size() && lines.size() < kLineCount) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

// A register line: optional blanks, an optional sign, decimal digits, optional blanks,
// within a 32-bit cell. Anything else does not convert.
bool ParseRegisterLine(std::string_view line, int32_t& out) {
  size_t pos = 0;
  auto blank = [&](size_t p) { return p < line.size() && (line[p] == ' ' || line[p] == '\t'); };
  while (blank(pos)) ++pos;
  bool negative = false;
  if (pos < line.size() && (line[pos] == '+' || line[pos] == '-')) negative = line[pos++] == '-';
  const size_t digitsStart = pos;
  int64_t value = 0;
  while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
    value = value * 10 + (line[pos] - '0');
    if (value > int64_t{INT32_MAX} + 1) return false;
    ++pos;
  }
  if (pos == digitsStart) return false;
  while (blank(pos)) ++pos;
  if (pos != line.size()) return false;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// A line as a message shows it: quoted, cut after 40 characters.
std::string ShownLine(std::string_view line) {
  constexpr size_t kMost = 40;
  if (line.size() > kMost) return "\"" + std::string(line.substr(0, kMost)) + "...\"";
  return "\"" + std::string(line) + "\"";
}

// A frequency line as the boxes can hold it: texts of digits and points, separated by
// commas. Empty is fine (it sets neither box).
bool IsFrequencyLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    return c == ',' || c == '.' || std::isdigit(static_cast<unsigned char>(c));
  });
}

// The largest value of the register line for cell `index` of `group`.
int32_t MostValue(Group group, size_t index) {
  const RegisterDesc* r = FindRegister(group, static_cast<int>(index));
  return r != nullptr && ValueDigits(*r) > 4 ? 0xFFFFFF : 0xFFFF;
}

void SetBoxText(Panel& panel, const std::string& name, std::string_view text) {
  panel.SetText(panel.Id(name), std::string(text));
}

}  // namespace

std::string ConfigFileText(const Panel& panel) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out.append(text);
    out.append("\r\n");
  };
  for (const char* row : kFrequencyRows) {
    line(panel.Get(Indexed(row, 0)).text + "," + panel.Get(Indexed(row, 1)).text);
  }
  const BytePage& id = IdFifoRow().bytes;
  for (int i = id.count - 1; i >= 0; --i) line(panel.Get(BoxName(id.boxes, i)).text);
  for (size_t a = 0; a < 16; ++a) line(std::to_string(panel.image.MainReg[a]));
  for (size_t p = 0; p < 16; ++p) line(std::to_string(panel.image.PageAReg[p]));
  for (size_t p = 0; p < 32; ++p) line(std::to_string(panel.image.PageBReg[p]));
  for (const RegisterDesc* page : BytePages()) {
    for (int i = 0; i < page->bytes.count; ++i) line(panel.Get(BoxName(page->bytes.boxes, i)).text);
  }
  return out;
}

std::string ConfigTextFault(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  auto at = [&](size_t n, const std::string& what) {
    return "line " + std::to_string(n + 1) + ", " + ShownLine(lines[n]) + ", is no " + what;
  };
  size_t n = 0;
  for (; n < std::size(kFrequencyRows) && n < lines.size(); ++n) {
    if (!IsFrequencyLine(lines[n])) {
      return at(n, "frequency line: digits and points, two texts separated by a comma");
    }
  }
  n += static_cast<size_t>(IdFifoRow().bytes.count);
  const std::pair<Group, size_t> cells[] = {
      {Group::Main, 16}, {Group::PageA, 16}, {Group::PageB, 32}};
  for (const auto& [group, count] : cells) {
    for (size_t i = 0; i < count && n < lines.size(); ++i, ++n) {
      int32_t value = -1;
      const int32_t most = MostValue(group, i);
      if (!ParseRegisterLine(lines[n], value) || value < 0 || value > most) {
        return at(n, "register value: a whole number 0 to " + std::to_string(most) +
                         " belongs there");
      }
    }
  }
  return "";
}

void ApplyConfigText(Panel& panel, ConfigState& state, std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  size_t n = 0;
  // Every line that is present sets its target; a missing line leaves it as it was.
  auto next = [&](std::string_view& out) {
    if (n >= lines.size()) return false;
    out = lines[n++];
    return true;
  };
  std::string_view l;

  for (const char* row : kFrequencyRows) {
    if (!next(l) || l.empty()) continue;
    const size_t comma = l.find(',');
    SetBoxText(panel, Indexed(row, 0), l.substr(0, comma));
    if (comma == std::string_view::npos) continue;
    const std::string_view rest = l.substr(comma + 1);
    SetBoxText(panel, Indexed(row, 1), rest.substr(0, rest.find(',')));
  }
  const BytePage& id = IdFifoRow().bytes;
  for (int i = id.count - 1; i >= 0; --i) {
    if (next(l)) SetBoxText(panel, BoxName(id.boxes, i), l);
  }
  auto readCells = [&](auto& cells) {
    for (int32_t& cell : cells) {
      if (!next(l)) return;
      ParseRegisterLine(l, cell);  // a line that does not convert keeps the cell
    }
  };
  readCells(state.file.FileMainReg);
  readCells(state.file.FilePageAReg);
  readCells(state.file.FilePageBReg);
  for (const RegisterDesc* page : BytePages()) {
    for (int i = 0; i < page->bytes.count; ++i) {
      if (next(l)) SetBoxText(panel, BoxName(page->bytes.boxes, i), l);
    }
  }

  panel.SelectListRow(0, 0);
  UpdateReg(panel, state.file);
  panel.MarkUnchanged();
}

std::string OpenedCaption(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(kLabelName) + "[ " + std::string(name) + " ]";
}

}  // namespace rfreg
