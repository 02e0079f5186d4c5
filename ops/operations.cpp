// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/operations.h"

#include <chrono>
#include <thread>

namespace rfreg {

namespace {

// The box every board operation shows while no board was found.
void show_message(Host& host) {
  // A message box with no icon and only an Ok button; Guard shows it on every board operation
  // while Auto Scan has found no board.
  host.MessageBox("Invalid COMPort! Aborting...", "COMPort Error", MsgIcon::None, MsgButtons::Ok);
}

}  // namespace

// protocol_ is built over byteRegs_, which the class declares before it, so the staging buffer
// already exists. The two hooks route the protocol's status texts to the panel and let it run
// host_.Pump().
Operations::Operations(Panel& panel, Host& host)
    : panel_(panel), host_(host), protocol_(byteRegs_), gate_(host) {
  protocol_.SetStatusSink([this](const std::string& text) { panel_.SetStatus(text); });
  protocol_.SetPump([this] { host_.Pump(); });
}

// Two refusals with different results: no board found gives the box and NoBoard without touching
// the port; a lost board that does not come back gives no box, and Note turns an Ok result into
// Failed.
bool Operations::Guard() {
  if (!link_.DeviceFound) {
    show_message(host_);
    result_ = OpResult::NoBoard;
    return false;
  }
  // Reconnect is tried only when the board is lost, and at most once per operation.
  if (!BoardLost() || Reconnect()) return true;
  Note(false);
  return false;
}

// A port that was never set is not lost, nor is any port before Auto Scan found a board.
bool Operations::BoardLost() const {
  const SerialLink* port = link_.port.get();
  return link_.DeviceFound && port != nullptr && (!port->IsOpen() || port->HungUp());
}

// reconnectTried_ is cleared only by Gated, so after one failed attempt every later Guard in the
// same operation fails at once instead of reopening the port again.
bool Operations::Reconnect() {
  if (reconnectTried_) return false;
  reconnectTried_ = true;
  // Whatever comes back on the port may have been switched off meanwhile.
  chip_.ForgetAll();
  SerialLink& port = *link_.port;
  // The name is taken before Close, so the same port is opened again.
  const std::string name = port.Name();
  port.Close();
  if (!port.Open(name)) return false;
  protocol_.SetLink(&port);
  // A board that was switched off and on again wants its device number again.
  return protocol_.TestDevice() && protocol_.SendDeviceID(1);
}

// Gated calls this after every operation; the chip state is forgotten because the board may come
// back switched off and on.
void Operations::ReportLostBoard() {
  if (!BoardLost()) return;
  chip_.ForgetAll();
  const std::string text = "The board on " + link_.port->Name() + " is lost";
  panel_.SetStatus(text);
  panel_.AppendLog(text + "\r\n");
}

// For example "No board" before a scan, "Board: COM3" while open, "Board lost: COM3" once the port
// is gone.
std::string Operations::ConnectionText() const {
  if (!link_.DeviceFound || link_.port == nullptr) return "No board";
  return (BoardLost() ? "Board lost: " : "Board: ") + link_.port->Name();
}

// During a poll the edit is copied into the deferred work and runs when the poll ends; otherwise
// the gate admits or refuses it at once.
bool Operations::UserEdit(const std::function<void(Panel&)>& edit) {
  // A poll puts the settings back as it found them, which would undo an edit made
  // while it reads: the edit waits for it instead.
  if (AfterPoll([this, edit] { edit(panel_); })) return true;
  if (!gate_.Admit(Request::FieldEdit)) return false;
  edit(panel_);
  return true;
}

// failures_ counts every failure; result_ only moves from Ok to Failed, so an earlier NoBoard,
// Refused or NotAvailable stays the operation's result.
bool Operations::Note(bool ok) {
  if (!ok) ++failures_;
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
  // A deferred scan calls AutoScan again, so it passes through Gated then.
  if (AfterPoll([this, ports, open] { AutoScan(ports, open); })) return;
  Gated([&] {
    // The scan may well find another board.
    chip_.ForgetAll();
    constexpr const char* kTitle = "Auto Scan Device ...";
    switch (rfreg::AutoScan(link_, ports, open, protocol_)) {
      case ScanOutcome::NoDevice:
        host_.MessageBox("No Device Detected!!", kTitle, MsgIcon::Critical, MsgButtons::Ok);
        // The board may well be on a port the scan was not allowed to open.
        if (!link_.deniedPorts.empty()) {
          host_.MessageBox(PermissionHint(link_.deniedPorts), kPermissionTitle, MsgIcon::Warning,
                           MsgButtons::Ok);
        }
        panel_.SetStatus("No Device Detected");
        Note(false);
        return;
      case ScanOutcome::SetIdFailed:
        panel_.SetStatus("Set Device ID Fail");
        Note(false);
        return;
      case ScanOutcome::Found:
        break;
    }
    // selectedPortIndex indexes `ports`; when CommPort_Value differs from that name, the box names
    // "COM" plus the value instead.
    const std::string& name = ports[static_cast<size_t>(link_.selectedPortIndex)];
    const std::string& value = link_.CommPort_Value;
    panel_.SetStatus("CommPort " + value);
    host_.MessageBox(
        value == name ? "Device Detected on " + name : "Device Detected on COM" + value, kTitle,
        MsgIcon::Information, MsgButtons::Ok);
    panel_.SetStatus("CommPort " + value);
  });
}

// Hold refuses when another operation holds the gate, and fn never runs. result_ and
// reconnectTried_ start afresh for each admitted operation. Line trouble and a lost board are
// reported after EndOperation, even when fn returned early.
template <class Fn>
void Operations::Gated(Fn&& fn, HoldKind kind) {
  const BusyGate::Hold hold(gate_, kind);
  if (!hold) return;
  result_ = OpResult::Ok;
  reconnectTried_ = false;
  protocol_.BeginOperation();
  fn();
  protocol_.EndOperation();
  ReportLineTrouble();
  ReportLostBoard();
}

// Line trouble counts as one failed command, besides any the frames themselves noted.
void Operations::ReportLineTrouble() {
  const std::string& trouble = protocol_.LineTrouble();
  if (trouble.empty()) return;
  Note(false);
  panel_.SetStatus(trouble);
  panel_.AppendLog(trouble + "\r\n");
}

// The refusals are worked out before the gate but reported only inside it, so a busy transmitter
// leaves ran false and the result says so instead. Comparing addresses matters: the receiver's own
// hold would otherwise be refused by the gate this operation already holds.
LinkTestResult Operations::LinkTest(Operations& receiver, const LinkTestOptions& options,
                                    LinkTestProgress& progress) {
  LinkTestResult result;
  result.refusal = LinkRefusal(panel_, "Transmitter");
  if (result.refusal.empty()) result.refusal = LinkRefusal(receiver.panel_, "Receiver");
  if (result.refusal.empty() && &receiver == this) {
    result.refusal = "The transmitter and the receiver must be two boards";
  }
  bool ran = false;
  Gated([&] {
    ran = true;
    if (!result.refusal.empty()) {
      result_ = OpResult::NotAvailable;
      panel_.SetStatus(result.refusal);
      return;
    }
    // The receiver gets by hand what Gated gives this board: its own hold, a fresh result, the
    // operation bracket and its reports.
    const BusyGate::Hold hold(receiver.gate_);
    if (!hold) {
      result.failure = "The receiver is busy with another operation";
      result_ = OpResult::Refused;
      return;
    }
    receiver.result_ = OpResult::Ok;
    receiver.reconnectTried_ = false;
    receiver.protocol_.BeginOperation();
    DoLinkTest(receiver, options, progress, result);
    receiver.protocol_.EndOperation();
    receiver.ReportLineTrouble();
    receiver.ReportLostBoard();
    // A receiver's failure becomes the test's result only when this board had none of its own.
    if (result_ == OpResult::Ok && receiver.result_ != OpResult::Ok) result_ = receiver.result_;
  });
  if (!ran) result.failure = "Another operation is running on the transmitter";
  return result;
}

void Operations::WriteRow(Group group, int row) {
  // A deferred click calls itself again, so it then goes through Gated like any other.
  if (AfterPoll([this, group, row] { WriteRow(group, row); })) return;
  Gated([&] { DoWriteRow(group, row); });
}
void Operations::ReadRow(Group group, int row) {
  if (AfterPoll([this, group, row] { ReadRow(group, row); })) return;
  Gated([&] { DoReadRow(group, row); });
}
void Operations::WriteRegister(int address) {
  if (AfterPoll([this, address] { WriteRegister(address); })) return;
  Gated([&] {
    // Only a main register has an address of its own; anything else is no register.
    const RegisterDesc* r = FindRegister(Group::Main, address);
    // FindRegister finds only main registers; a missing one or the ID/FIFO row is NotAvailable,
    // and nothing is sent.
    if (r == nullptr || r->kind == RowKind::IdFifo) {
      result_ = OpResult::NotAvailable;
      return;
    }
    DoWriteRegister(address);
  });
}
void Operations::Run(const Command& command) {
  // The deferred call keeps only the command's address, so the Command must still exist when the
  // poll ends.
  if (AfterPoll([this, c = &command] { Run(*c); })) return;
  if (!command.board) {
    // A row that talks to no board is only admitted or refused, without the busy bracket, the
    // guard or the line reports.
    if (gate_.Admit(command) && command.operation != nullptr) (this->*command.operation)();
    return;
  }
  if (command.frame == nullptr && command.operation == nullptr) return;
  Gated([&] {
    if (command.frame != nullptr) {
      DoOneFrame(command);
    } else {
      (this->*command.operation)();
    }
  });
}

void Operations::DoLoadAllReported() {
  // Reset here too, because DoLoadAll resets only after its Guard passes: with no board the report
  // then sees 0 written and 0 failed and stays silent.
  loadAll_ = {};
  DoLoadAll();
  ReportLoadAll();
}
void Operations::DoStatusRead() {
  // The table row needs only the side effects; the reading itself is dropped.
  static_cast<void>(DoReadStatus());
}

void Operations::LoadAll() {
  Run(CommandOf(CommandId::LoadAll));
}
void Operations::LoadChanged() {
  if (AfterPoll([this] { LoadChanged(); })) return;
  // Load changed has no table row, so it carries its own gate and report.
  Gated([&] {
    loadAll_ = {};
    DoLoadAll(true);
    ReportLoadAll();
  });
}
void Operations::ReadAll() {
  Run(CommandOf(CommandId::ReadAll));
}
void Operations::Verify() {
  Run(CommandOf(CommandId::Verify));
}
void Operations::InitRF() {
  Run(CommandOf(CommandId::InitRf));
}
StatusReading Operations::ReadStatus() {
  StatusReading reading;
  // Stamped before Gated, so a refused request still returns a reading with its time.
  reading.at = std::chrono::steady_clock::now();
  Gated([&] { reading = DoReadStatus(); });
  return reading;
}
StatusReading Operations::PollStatus() {
  StatusReading reading;
  reading.at = std::chrono::steady_clock::now();
  // Cleared before and after, so a StopPoll from an earlier watch neither ends this reading nor
  // carries into the next.
  stopPoll_ = false;
  const std::string status = panel_.Status();
  Gated(
      [&] {
        reading = DoReadStatus();
        // Each row read tells its outcome; a watch that goes well (or that the user
        // stopped) leaves the status bar to the user's own operations.
        if (reading.ok || reading.stopped) panel_.SetStatus(status);
      },
      HoldKind::Poll);
  stopPoll_ = false;
  return reading;
}
std::vector<CalibrationRecord> Operations::CalibrationSweep(const std::vector<double>& frequencies,
                                                            SweepProgress& progress) {
  std::vector<CalibrationRecord> runs;
  // A refused sweep returns no records.
  Gated([&] { runs = DoCalibrationSweep(frequencies, progress); });
  return runs;
}
void Operations::WriteId() {
  Run(CommandOf(CommandId::WriteId));
}
void Operations::ReadId() {
  Run(CommandOf(CommandId::ReadId));
}
void Operations::WriteTxFifo() {
  Run(CommandOf(CommandId::WriteTxFifo));
}
void Operations::ReadRxFifo() {
  Run(CommandOf(CommandId::ReadRxFifo));
}
void Operations::LoadFifoFileDialog() {
  Run(CommandOf(CommandId::LoadFifoFile));
}
void Operations::Strobe(int index) {
  if (const Command* strobe = StrobeCommand(index)) Run(*strobe);
}
void Operations::ResetChip() {
  Run(CommandOf(CommandId::ResetChip));
}
void Operations::ResetTxFifo() {
  Run(CommandOf(CommandId::ResetTxFifo));
}
void Operations::ResetRxFifo() {
  Run(CommandOf(CommandId::ResetRxFifo));
}

void Operations::DoOneFrame(const Command& command) {
  const OneFrame& f = *command.frame;
  // The log is cleared even when Guard then refuses.
  panel_.ClearLog();
  if (!Guard()) return;
  // A reset sets every register back, and one not acknowledged may have done so too.
  if (command.id == CommandId::ResetChip) chip_.ForgetAll();
  if (!Note(f.send(protocol_))) {
    panel_.SetStatus(std::string(f.fail));
    return;
  }
  panel_.SetStatus(std::string(f.done));
  panel_.AppendLog(std::string(f.logLine) + "\r\n");
  panel_.AppendLog(" ... Ok\r\n");
}

void DelaySeconds(double seconds) {
  // The negated test also returns at once for NaN.
  if (!(seconds > 0)) return;
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
  // sleep_until may wake early on some systems; go back to sleep until it is time.
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

}  // namespace rfreg
