// SPDX-License-Identifier: GPL-3.0-or-later
// ID code write and read for the four lengths (2, 4, 6 or 8 bytes).
#include "model/text.h"
#include "ops/operations.h"

namespace rfreg {

void Operations::DoWriteId() {
  // Reads the settings from the panel and turns them into planned writes, which SendIdCode sends
  // in order.
  SendIdCode(PlanIdCode(SettingsOf(panel_, byteRegs_)));
}

void Operations::SendIdCode(std::span<const PlannedWrite> writes) {
  panel_.ClearLog();
  if (!Guard()) return;
  bool ok = true;
  for (const PlannedWrite& w : writes) {
    const auto& b = w.bytes;
    // IdCode writes send their bytes whole; any other kind sends its first four bytes in one
    // WriteId4. The loop stops at the first failure.
    ok = w.kind == WriteKind::IdCode ? protocol_.WriteIdBytes(b)
                                     : protocol_.WriteId4(b[0], b[1], b[2], b[3]);
    if (!ok) break;
  }
  if (!Note(ok)) {
    panel_.SetStatus("Write ID Fail");
    return;
  }
  panel_.SetStatus("Write Control Register Completed");
  panel_.AppendLog(" > Write ID...\r\n");
  panel_.AppendLog(" ... Ok\r\n");
}

void Operations::DoReadId() {
  panel_.ClearLog();
  if (!Guard()) return;
  // IDL: 0..3 = 2, 4, 6, 8 bytes
  const int length = panel_.Get(ControlName(FieldByName("PA0E", "IDL").field)).option;
  bool ok = true;
  // Options 2 and 3 read ID8 before ID4, option 0 reads it after, and option 1 reads only ID4.
  if (length == 3 || length == 2) ok = protocol_.ReadId8();
  if (ok) ok = protocol_.ReadId4();
  if (ok && length == 0) ok = protocol_.ReadId8();
  if (!Note(ok)) {
    panel_.SetStatus("Read ID Fail");
    return;
  }
  panel_.SetStatus("Read ID Completed");
  // Option 2 gives 6 bytes, printed from IdCode[7] down to IdCode[2].
  const int count = 2 * (length + 1);
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    if (k > 0) bytes += ", ";
    bytes += "0x" + HexNoPad(static_cast<uint64_t>(protocol_.IdCode[7 - k] & 0xFF));
  }
  panel_.AppendLog(" > Read ID...\r\n\r\n");
  panel_.AppendLog(bytes + "\r\n");
  panel_.AppendLog(" ... Ok\r\n");
}

}  // namespace rfreg
