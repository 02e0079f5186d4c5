// SPDX-License-Identifier: GPL-3.0-or-later
// A notebook's table view of settings.
#pragma once

#include <string>
#include <vector>

namespace rfreg::python {

// An HTML table with a header row; every text escaped.
std::string HtmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows);

}  // namespace rfreg::python
