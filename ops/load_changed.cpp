// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/load_changed.h"

#include <algorithm>

namespace rfreg {

bool StepChanged(std::span<const PlannedWrite> step, const ChipState& chip) {
  const PlannedWrite& own = step.back();
  const ChipRow& row = chip.Row(*own.reg);
  if (!row.known) return true;
  // A byte string is known when every byte is: a word read shows only the last two.
  if (own.kind == WriteKind::Bytes) {
    return row.knowledge != ChipKnowledge::AllFields || !std::ranges::equal(row.bytes, own.bytes);
  }
  if (own.kind != WriteKind::Word) return true;
  // A read tells only the fields that read back; the others may hold anything.
  if (row.knowledge == ChipKnowledge::ReadBack && !ReadTellsEveryField(*own.reg)) return true;
  // The bits of no field go with the word all the same: the chip holds the step's word
  // only when they match too, and a read with status there does not tell them.
  const int64_t fieldless = FieldlessBits(*own.reg);
  if (row.knowledge == ChipKnowledge::ReadBack && FieldlessBitsReadBack(*own.reg) != fieldless)
    return true;
  if (((row.value ^ own.value) & fieldless) != 0) return true;
  return !ChipDifferences(*own.reg, own.value, row).empty();
}

std::vector<PlannedWrite> PlanChangedOnly(std::span<const PlannedWrite> plan,
                                          const ChipState& chip) {
  std::vector<PlannedWrite> kept;
  for (const std::span<const PlannedWrite> step : PlanSteps(plan)) {
    if (StepChanged(step, chip)) kept.insert(kept.end(), step.begin(), step.end());
  }
  return kept;
}

}  // namespace rfreg
