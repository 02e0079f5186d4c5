// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/read_reports.h"

#include "export/board_json.h"

namespace rfreg::cli {
namespace {

// A read's report depends only on the last operation's result: anything but OpResult::Ok gives the
// empty object instead of row data.
bool ReadSucceeded(Operations& ops) {
  return ops.LastResult() == OpResult::Ok;
}

}  // namespace

Report RowReadReport(const RegisterDesc& r) {
  // The lambda holds `r` by reference, so that register description must still exist when the
  // report runs.
  return [&r](Operations& ops) {
    if (!ReadSucceeded(ops)) return nlohmann::ordered_json::object();
    return RowReadJson(ops, r);
  };
}

Report IdReadReport() {
  return [](Operations& ops) {
    if (!ReadSucceeded(ops)) return nlohmann::ordered_json::object();
    return IdReadJson(ops);
  };
}

Report LoadAllReport() {
  return [](Operations& ops) {
    // Unlike the other reports, this one does not check the last result, so the failed list is
    // written whatever LastResult says, even when empty.
    return nlohmann::ordered_json{{"failed", ops.LastLoadAll().failedIds}};
  };
}

Report FifoReadReport() {
  return [](Operations& ops) {
    if (!ReadSucceeded(ops)) return nlohmann::ordered_json::object();
    return FifoReadJson(ops);
  };
}

}  // namespace rfreg::cli
