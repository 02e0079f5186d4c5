// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text and number reading, and the field guard that uses them, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/panel.h"
#include "model/startup.h"
#include "model/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)rfreg::AHex(text);
  (void)rfreg::LeadingNumber(text);
  (void)rfreg::ParseNumber(text);
  (void)rfreg::LeadingDecimal(text);

  // The guard of an 8-bit field must leave a number within 0..255 or an empty box.
  static rfreg::Panel* panel = [] {
    auto* p = new rfreg::Panel;
    rfreg::ApplyFieldDefaults(*p);
    return p;
  }();
  const int box = panel->Find("Text_ADC_0");
  panel->SetText(box, text);
  const std::string& shown = panel->At(box).text;
  if (!shown.empty()) {
    const auto n = rfreg::ParseNumber(shown);
    if (!n || *n < 0 || *n > 255) __builtin_trap();
  }
  if ((panel->image.MainReg[0x0C] & ~0xFFFF) != 0) __builtin_trap();
  return 0;
}
