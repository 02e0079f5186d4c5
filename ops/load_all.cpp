// SPDX-License-Identifier: GPL-3.0-or-later
// Load All: the whole register image and the ID code, in the chip's wire order.
#include <algorithm>
#include <string>

#include "ops/load_changed.h"
#include "ops/operations.h"

namespace rfreg {

void Operations::DoLoadAll(bool changedOnly) {
  if (!Guard()) return;
  panel_.ClearLog();
  const PutBack putBack(panel_, PutBackRegisters());
  std::copy(putBack.Saved().begin(), putBack.Saved().end(), SavedMainRegs.begin());

  loadAll_ = {};
  std::vector<PlannedWrite> plan = PlanLoadAll(SettingsOf(panel_, byteRegs_));
  if (changedOnly) plan = PlanChangedOnly(plan, chip_);
  const auto steps = PlanSteps(plan);
  const int total = static_cast<int>(steps.size());
  // Counted register by register, so that a failure in the middle is not hidden by
  // the texts of the writes after it.
  auto step = [&](const RegisterDesc& r, auto&& write) {
    const int failuresBefore = failures_;
    write();
    if (protocol_.Interrupted()) return;  // held back: neither written nor failed
    if (failures_ == failuresBefore) {
      ++loadAll_.written;
    } else {
      const std::string id = RegisterId(r);
      loadAll_.failedIds.push_back(id.empty() ? "ID" : id);
      if (loadAll_.failed++ == 0) loadAll_.firstFailed = loadAll_.failedIds.back();
    }
    host_.SetStepCount(loadAll_.written + loadAll_.failed, total);
  };
  host_.SetStepCount(0, total);

  std::optional<Group> shown;
  for (const std::span<const PlannedWrite> writes : steps) {
    const RegisterDesc& r = *writes.front().reg;
    // An interrupt ends Load All after the exchange it was in, not one failure a register.
    if (protocol_.Interrupted()) {
      loadAll_.interrupted = true;
      break;
    }
    // A line that cannot be trusted fails every later frame unsent: stop here.
    if (!protocol_.LineTrouble().empty()) break;
    if (r.kind == RowKind::IdFifo) {
      step(r, [&] { SendIdCode(writes); });
      continue;
    }
    const int group = static_cast<int>(r.group);
    if (shown != r.group) {
      panel_.ShowListTab(group);
      shown = r.group;
    }
    if (r.bytes.count > 0) {
      // The byte-string pages go out without a log line, and their page select is
      // not undone (the image is put back at the end).
      step(r, [&] {
        if (SendWord(writes.front().address, writes.front().value)) SendBytes(writes.back());
      });
      continue;
    }
    panel_.MarkWriteRow(group, r.number);
    step(r, [&] {
      if (Guard()) SendRow(r, writes);
    });
  }
  host_.SetStepCount(0, 0);
}

namespace {

// The failed registers after the first, which the summary names first: ", also
// failed: 0A, PB03"; nothing when one failed.
std::string AlsoFailed(const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 1; i < ids.size(); ++i) out += (i == 1 ? ", also failed: " : ", ") + ids[i];
  return out;
}

// ": PA03", ": 04, 0A, PB03": the status names every register that failed, as the log
// names them.
std::string AllFailed(const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  std::string out = ":";
  for (size_t i = 0; i < ids.size(); ++i) out += (i == 0 ? " " : ", ") + ids[i];
  return out;
}

}  // namespace

void Operations::ReportLoadAll() {
  const LoadAllOutcome& o = loadAll_;
  if (o.interrupted) {
    std::string line = "Load All interrupted: " + std::to_string(o.written) + " of " +
                       std::to_string(LoadAllOrder().size()) + " registers written";
    if (o.failed > 0) {
      line += ", " + std::to_string(o.failed) + " failed, first failed: " + o.firstFailed +
              AlsoFailed(o.failedIds);
    }
    panel_.SetStatus(line);
    panel_.AppendLog(line + "\r\n");
    return;
  }
  if (o.written + o.failed == 0) return;  // refused, or no board: nothing was sent
  std::string line = "Load All: " + std::to_string(o.written) + " written, " +
                     std::to_string(o.failed) + " failed";
  if (o.failed > 0) {
    line += ", first failed: " + o.firstFailed + AlsoFailed(o.failedIds);
    panel_.SetStatus("Load All Fail: " + std::to_string(o.failed) + " of " +
                     std::to_string(o.written + o.failed) + " registers not written" +
                     AllFailed(o.failedIds));
  }
  panel_.AppendLog(line + "\r\n");
}

}  // namespace rfreg
