// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/html_table.h"

namespace rfreg::python {
namespace {

// Replaces the four characters that could end a tag or a quoted attribute. A single quote passes
// unchanged. For example, a<"b" becomes a&lt;&quot;b&quot;.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// `cell` is the tag name, "th" or "td", and is written unescaped. Only the texts are escaped.
std::string Row(const char* cell, const std::vector<std::string>& texts) {
  std::string out = "<tr>";
  for (const std::string& text : texts) {
    out += std::string("<") + cell + ">" + Escaped(text) + "</" + cell + ">";
  }
  return out + "</tr>";
}

}  // namespace

// The header row comes first. Rows are written as given, so a row shorter or longer than the
// header is neither padded nor cut.
std::string HtmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<table>" + Row("th", header);
  for (const auto& row : rows) out += Row("td", row);
  return out + "</table>";
}

}  // namespace rfreg::python
