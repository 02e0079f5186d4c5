// Load All: the whole register image and the ID code, in the chip's wire order.
#include "ops/operations.h"

namespace rfreg {

void Operations::DoLoadAll() {
  if (!Guard()) return;
  panel_.ClearLog();
  auto& reg = panel_.image.MainReg;
  SavedMainRegs = {reg[5], reg[7], reg[8], reg[9]};

  auto writeRows = [&](int group, int first, int last) {
    panel_.ShowListTab(group);
    for (int row = first; row <= last; ++row) {
      panel_.MarkWriteRow(group, row);
      DoWriteRow(group, row);
    }
  };
  writeRows(0, 0, 7);
  writeRows(1, 0, 15);

  panel_.ShowListTab(2);
  for (int row = 0; row <= 20; ++row) {
    if (row == 9 || row == 10 || row == 12 || row == 14) {
      // The byte-string pages go out without a log line, and their page select is
      // not undone (the image is put back at the end).
      reg[7] = (reg[7] & ~0x0F80) | (row * 128);
      DoWriteRegister(7);
      const int count = StageBytePage(row);
      Note(protocol_.WriteByteReg(0x09, static_cast<uint8_t>(count)));
      continue;
    }
    panel_.MarkWriteRow(2, row);
    DoWriteRow(2, row);
  }

  writeRows(0, 10, 15);
  DoWriteId();
  reg[5] = SavedMainRegs[0];
  reg[7] = SavedMainRegs[1];
  reg[8] = SavedMainRegs[2];
  reg[9] = SavedMainRegs[3];
}

}  // namespace rfreg
