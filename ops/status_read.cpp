// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/status_read.h"

#include "ops/operations.h"
#include "ops/settings_kept.h"
#include "ops/status_decode.h"

namespace rfreg {

std::vector<const RegisterDesc*> StatusRegisters() {
  std::vector<const RegisterDesc*> out;
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.kind == RowKind::Register && r.readable && !r.status.empty()) out.push_back(&r);
  }
  return out;
}

std::vector<bool> ChangedSince(const StatusReading& previous, const StatusReading& current) {
  std::vector<bool> changed(current.values.size(), false);
  // Both readings list the same fields in the same order; a shorter one (a failed read)
  // has a prefix of them.
  for (size_t i = 0; i < current.values.size() && i < previous.values.size(); ++i) {
    const StatusValue& a = previous.values[i];
    const StatusValue& b = current.values[i];
    if (a.registerId == b.registerId && a.label == b.label) changed[i] = a.value != b.value;
  }
  return changed;
}

std::string WatchStopText(const StatusReading& reading) {
  if (reading.boardLost) return "Watching stopped: the board is lost";
  if (reading.failedRegister.empty()) return "Watching stopped: no board";
  return "Watching stopped: reading " + reading.failedRegister + " failed";
}

StatusReading Operations::DoReadStatus() {
  StatusReading reading;
  reading.at = std::chrono::steady_clock::now();
  if (!Guard()) return reading;
  // The fields go to the reading, not the log: each row read clears the log, so the
  // log the user had comes back at the end.
  const std::string log = panel_.Log();
  // A Page A row read keeps its page selected in the image; a status read keeps nothing.
  const SettingsKept kept(panel_);
  for (const RegisterDesc* r : StatusRegisters()) {
    if (stopPoll_) {
      reading.stopped = true;
      break;
    }
    if (!DoReadRow(r->group, r->number)) {
      reading.failedRegister = RegisterId(*r);
      const SerialLink* link = protocol_.Link();
      reading.boardLost = link == nullptr || !link->IsOpen() || link->HungUp();
      break;
    }
    for (const StatusField& f : r->status) {
      const int64_t value = FieldValue(f, protocol_.RegReadValue);
      reading.values.push_back({RegisterId(*r), f.label, value, FieldBits(f, value)});
    }
  }
  panel_.SetLogText(log);
  reading.ok = reading.failedRegister.empty() && !reading.stopped;
  return reading;
}

}  // namespace rfreg
