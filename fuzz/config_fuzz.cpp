// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file reader on any bytes: no crash, no hang, registers always
// within their width, and what it loads saves to a file that loads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "document/document.h"

namespace {

// Saves what `text` loads into freshly started settings.
std::string LoadAndSave(std::string_view text) {
  rfreg::Document document;
  const rfreg::Panel& panel = document.panel();
  rfreg::ApplyConfigText(document.panel(), document.config(), text);
  if (panel.ConfigDirty != 0) __builtin_trap();
  for (const rfreg::RegisterDesc& r : rfreg::RegisterTable()) {
    if (r.fields.empty()) continue;
    const int64_t limit = r.hook == rfreg::RegHook::BtnCmd ? 0xFFFFFF : 0xFFFF;
    const int32_t v = rfreg::RegisterCell(panel.image, r);
    if (v < 0 || v > limit) __builtin_trap();
    if (rfreg::HexValueText(v, r.hook == rfreg::RegHook::BtnCmd ? 6 : 4) !=
        panel.RegListValue[static_cast<size_t>(r.slot)]) {
      __builtin_trap();
    }
  }
  return rfreg::ConfigFileText(panel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string saved = LoadAndSave(text);
  if (LoadAndSave(saved) != saved) __builtin_trap();
  return 0;
}
