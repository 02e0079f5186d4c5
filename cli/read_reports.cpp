// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/read_reports.h"

#include "ops/status_decode.h"

namespace rfreg::cli {
namespace {

bool ReadSucceeded(Operations& ops) {
  return ops.LastResult() == OpResult::Ok;
}

}  // namespace

Report RowReadReport(const RegisterDesc& r) {
  return [&r](Operations& ops) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!ReadSucceeded(ops)) return out;
    const BoardProtocol& proto = ops.protocol();
    out["register"] = RegisterId(r);
    if (r.bytes.readAsBytes) {
      nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
      for (int k = 0; k < r.bytes.count; ++k)
        bytes.push_back(proto.ByteRegs[static_cast<size_t>(k)]);
      out["bytes"] = std::move(bytes);
      return out;
    }
    const int32_t value = proto.RegReadValue & 0xFFFF;
    out["value"] = value;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const StatusField& f : r.status) fields[f.label] = FieldValue(f, value);
    out["fields"] = std::move(fields);
    return out;
  };
}

Report IdReadReport() {
  return [](Operations& ops) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!ReadSucceeded(ops)) return out;
    // IDL: 0..3 = 2, 4, 6, 8 bytes, as the read asked for them.
    const int length = ops.panel().Get(ControlName(FieldByName("PA0E", "IDL").field)).option;
    nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
    for (int k = 0; k < 2 * (length + 1); ++k)
      bytes.push_back(ops.protocol().IdCode[static_cast<size_t>(7 - k)] & 0xFF);
    out["id"] = std::move(bytes);
    return out;
  };
}

Report FifoReadReport() {
  return [](Operations& ops) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!ReadSucceeded(ops)) return out;
    nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
    for (uint8_t b : ops.protocol().RxFifoData) bytes.push_back(b);
    out["fifo"] = std::move(bytes);
    return out;
  };
}

}  // namespace rfreg::cli
