// The eleven buttons that send one command each: the eight strobes, Reset IC and
// the two FIFO pointer resets. One table, one pattern.
#include <array>

#include "ops/operations.h"

namespace rfreg {
namespace {

enum class Command { Strobe, Reset, TxFifoPointer, RxFifoPointer };

struct Button {
  Command command;
  const char* fail;
  const char* done;
  const char* logLine;
};

constexpr Button kStrobeButton{Command::Strobe, "Strobe command Fail", "Strobe command Completed",
                               " > Strobe Command..."};

// Index = strobe index for 0..7, then Reset IC, TFR, RFR.
constexpr std::array<Button, 11> kButtons{{
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    kStrobeButton,
    {Command::Reset, "Reset Radio Fail", "Reset Radio Completed", " > Reset RF..."},
    {Command::TxFifoPointer, "Tx FIFO Reset Pointer Fail", "Tx FIFO Reset Pointer Completed",
     " > Tx FIFO Reset Pointer"},
    {Command::RxFifoPointer, "Rx FIFO Reset Pointer Fail", "Rx FIFO Reset Pointer Completed",
     " > Rx FIFO Reset Pointer"},
}};

}  // namespace

void Operations::DoCommandButton(int button) {
  const Button& b = kButtons.at(static_cast<size_t>(button));
  panel_.ClearLog();
  if (!Guard()) return;
  bool ok = false;
  switch (b.command) {
    case Command::Strobe:
      ok = protocol_.SendStrobe(static_cast<uint8_t>(button));
      break;
    case Command::Reset:
      ok = protocol_.ResetRadio();
      break;
    case Command::TxFifoPointer:
      ok = protocol_.ResetTxFifoPointer();
      break;
    case Command::RxFifoPointer:
      ok = protocol_.ResetRxFifoPointer();
      break;
  }
  if (!Note(ok)) {
    panel_.SetStatus(b.fail);
    return;
  }
  panel_.SetStatus(b.done);
  panel_.AppendLog(std::string(b.logLine) + "\r\n");
  panel_.AppendLog(" ... Ok\r\n");
}

}  // namespace rfreg
