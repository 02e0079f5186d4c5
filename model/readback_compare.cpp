// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/readback_compare.h"

#include <algorithm>

namespace rfreg {
namespace {

// "CSC" from "CSC[2:0]", "GRS" from "GRS".
std::string_view StatusShortName(const StatusField& s) {
  // A label with no '[' makes find return npos, and substr with npos keeps the whole label.
  const std::string_view label = s.label;
  return label.substr(0, label.find('['));
}

// Copies the runs for which Own() holds, in their order. A field whose bits all lie in other
// registers gives an empty vector.
std::vector<BitRun> OwnRuns(const FieldDesc& f) {
  std::vector<BitRun> own;
  std::copy_if(f.runs.begin(), f.runs.end(), std::back_inserter(own),
               [](const BitRun& run) { return run.Own(); });
  return own;
}

}  // namespace

bool ReadsBackAsWritten(const RegisterDesc& r, const FieldDesc& f) {
  // Only a field held in a single run of this row qualifies. A field split over several runs, or
  // held elsewhere, never reads back.
  if (f.runs.size() != 1 || !f.runs[0].Own()) return false;
  const BitRun& bits = f.runs[0];
  // A word read of a byte-string page reaches the page's last two bytes.
  if (r.bytes.count > 0) return bits.hi < 16;
  const std::string name = FieldShortName(f);
  // Otherwise a status field must have the same short name and both ends of the run, and must not
  // be chip-driven. A status at a different lo bit does not count.
  return std::any_of(r.status.begin(), r.status.end(), [&](const StatusField& s) {
    return !s.chipDriven && StatusShortName(s) == name && s.bits.Own() && s.bits.hi == bits.hi &&
           s.bits.lo == bits.lo;
  });
}

bool ReadTellsEveryField(const RegisterDesc& r) {
  return std::all_of(r.fields.begin(), r.fields.end(), [&](const FieldDesc& f) {
    // Fields with no bits of their own say nothing about this row and are passed over, so an empty
    // field list gives true.
    return OwnRuns(f).empty() || ReadsBackAsWritten(r, f);
  });
}

std::vector<FieldDifference> DifferingFields(const RegisterDesc& r, int64_t image, int64_t chip,
                                             ChipKnowledge knowledge) {
  std::vector<FieldDifference> out;
  for (const FieldDesc& f : r.fields) {
    // For a read-back value, fields the read does not show are skipped, so their unknown bits are
    // never reported as differing.
    if (knowledge == ChipKnowledge::ReadBack && !ReadsBackAsWritten(r, f)) continue;
    const std::vector<BitRun> runs = OwnRuns(f);
    if (runs.empty()) continue;
    // The lambda hands the same whole row value to every run, so both sides are taken over exactly
    // the same own runs.
    const int64_t imageBits = Extract(runs, [&](const BitRun&) { return image; });
    const int64_t chipBits = Extract(runs, [&](const BitRun&) { return chip; });
    // The stored pointer points into r.fields and is valid only while that register description
    // lives.
    if (imageBits != chipBits) out.push_back({&f, imageBits, chipBits});
  }
  return out;
}

}  // namespace rfreg
