#include "ops/operations.h"

#include <chrono>
#include <thread>

namespace rfreg {

class Operations::Gate {
 public:
  explicit Gate(Operations& ops) : ops_(ops), entered_(!ops.busy_) {
    if (!entered_) {
      ++ops_.refusals_;
      return;
    }
    ops_.busy_ = true;
    ops_.result_ = OpResult::Ok;
    ops_.host_.SetBusy(true);
  }
  ~Gate() {
    if (!entered_) return;
    ops_.busy_ = false;
    ops_.host_.SetBusy(false);
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  Operations& ops_;
  bool entered_;
};

Operations::Operations(Panel& panel, Host& host)
    : panel_(panel), host_(host), protocol_(byteRegs_) {
  protocol_.SetStatusSink([this](const std::string& text) { panel_.SetStatus(text); });
  protocol_.SetPump([this] { host_.Pump(); });
}

bool Operations::Guard() {
  if (DeviceGuard(link_, host_)) return true;
  result_ = OpResult::NoBoard;
  return false;
}

bool Operations::Note(bool ok) {
  if (!ok && result_ == OpResult::Ok) result_ = OpResult::Failed;
  return ok;
}

int Operations::Control(const std::string& name) const {
  return panel_.Id(name);
}

void Operations::Display_Status(const std::string& text) {
  panel_.InsertLog(text + "\r\n");
}

void Operations::AutoScan(const std::vector<std::string>& ports, const LinkOpener& open) {
  Gate gate(*this);
  if (!gate) return;
  const ScanOutcome outcome = rfreg::AutoScan(link_, ports, open, protocol_, host_);
  Note(outcome == ScanOutcome::Found);
}

template <class Fn>
void Operations::Gated(Fn&& fn) {
  Gate gate(*this);
  if (gate) fn();
}

void Operations::WriteRow(int group, int row) {
  Gated([&] { DoWriteRow(group, row); });
}
void Operations::ReadRow(int group, int row) {
  Gated([&] { DoReadRow(group, row); });
}
void Operations::WriteRegister(int address) {
  Gated([&] {
    // Only a main register has an address of its own; anything else is no register.
    const RegisterDesc* r = FindRegister(Group::Main, address);
    if (r == nullptr || r->kind == RowKind::IdFifo) {
      result_ = OpResult::NotAvailable;
      return;
    }
    DoWriteRegister(address);
  });
}
void Operations::LoadAll() {
  Gated([&] { DoLoadAll(); });
}
void Operations::InitRF() {
  Gated([&] { DoInitRF(); });
}
void Operations::WriteId() {
  Gated([&] { DoWriteId(); });
}
void Operations::ReadId() {
  Gated([&] { DoReadId(); });
}
void Operations::WriteTxFifo() {
  Gated([&] { DoWriteTxFifo(); });
}
void Operations::ReadRxFifo() {
  Gated([&] { DoReadRxFifo(); });
}
void Operations::Strobe(int index) {
  if (index < 0 || index > 7) return;
  Gated([&] { DoCommandButton(index); });
}
void Operations::ResetChip() {
  Gated([&] { DoCommandButton(kResetButton); });
}
void Operations::ResetTxFifo() {
  Gated([&] { DoCommandButton(kTxFifoButton); });
}
void Operations::ResetRxFifo() {
  Gated([&] { DoCommandButton(kRxFifoButton); });
}

void DelaySeconds(double seconds) {
  if (!(seconds > 0)) return;
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
  // sleep_until may wake early on some systems; go back to sleep until it is time.
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

}  // namespace rfreg
