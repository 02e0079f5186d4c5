// SPDX-License-Identifier: GPL-3.0-or-later
// The trace file reader on any bytes: no crash, no hang, a reason for every refusal,
// and what it reads writes back as trace lines that read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/trace_file.h"

namespace {

std::string Written(const std::vector<rfreg::Exchange>& exchanges) {
  std::string text;
  for (const rfreg::Exchange& e : exchanges) text += rfreg::ExchangeTraceLines(e);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<rfreg::Exchange> read;
  std::string error;
  if (!rfreg::ReadTrace(text, read, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::vector<rfreg::Exchange> again;
  if (!rfreg::ReadTrace(Written(read), again, &error)) __builtin_trap();
  return 0;
}
