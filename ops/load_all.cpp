// Load All: the whole register image and the ID code, in the chip's wire order.
#include <algorithm>

#include "ops/operations.h"

namespace rfreg {

void Operations::DoLoadAll() {
  if (!Guard()) return;
  panel_.ClearLog();
  const PutBack putBack(panel_, PutBackRegisters());
  std::copy(putBack.Saved().begin(), putBack.Saved().end(), SavedMainRegs.begin());

  std::optional<Group> shown;
  for (const RegisterDesc* r : LoadAllOrder()) {
    if (r->kind == RowKind::IdFifo) {
      DoWriteId();
      continue;
    }
    const int group = static_cast<int>(r->group);
    if (shown != r->group) {
      panel_.ShowListTab(group);
      shown = r->group;
    }
    if (r->bytes.count > 0) {
      // The byte-string pages go out without a log line, and their page select is
      // not undone (the image is put back at the end).
      SelectPage(r->group, r->number);
      const int count = StageBytePage(*r);
      Note(protocol_.WriteByteReg(static_cast<uint8_t>(PageWindowOf(r->group).number),
                                  static_cast<uint8_t>(count)));
      continue;
    }
    panel_.MarkWriteRow(group, r->number);
    DoWriteRow(group, r->number);
  }
}

}  // namespace rfreg
