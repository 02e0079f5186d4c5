// SPDX-License-Identifier: GPL-3.0-or-later
// Chip operations: everything that drives the chip through the board. Each public
// function is one button or list click of the window (and one rfreg-cli command).
// They talk to the user only through the Panel (log, status, controls) and the Host.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/autoscan.h"
#include "link/port_check.h"
#include "link/protocol.h"
#include "model/host.h"
#include "model/panel.h"
#include "ops/busy_gate.h"
#include "ops/calibration.h"
#include "ops/chip_state.h"
#include "ops/command_table.h"
#include "ops/link_test.h"
#include "ops/load_all_plan.h"
#include "ops/read_all.h"
#include "ops/status_read.h"
#include "ops/verify.h"

namespace rfreg {

// How the last public operation ended. The window ignores it; rfreg-cli turns it
// into its exit code.
enum class OpResult {
  Ok,            // every board command of the operation passed
  Failed,        // a command was refused or not answered, or a calibration failed
  NoBoard,       // no board was found: the guard box was shown, nothing was sent
  Refused,       // another operation was running: nothing was done
  NotAvailable,  // a "----" row: nothing to write or read
  Cancelled,     // a dialog was cancelled
  FileError,     // a file could not be opened or read
};

inline constexpr char kFifoFileFilter[] = "txt Files(*.txt)|*.txt|All Files(*.*)|*.*";

class Operations {
 public:
  Operations(Panel& panel, Host& host);

  Panel& panel() { return panel_; }
  BoardProtocol& protocol() { return protocol_; }
  LinkState& link() { return link_; }

  // What may run now; the window renders its answers.
  const BusyGate& Gate() const { return gate_; }
  // True while a board operation runs; a request that arrives meanwhile is refused.
  bool Busy() const { return gate_.Busy(); }
  OpResult LastResult() const { return result_; }
  // Requests refused because an operation was running.
  int Refusals() const { return gate_.Refusals(); }
  // The connection as the status bar shows it: "No board", "Board: PORT" or
  // "Board lost: PORT".
  std::string ConnectionText() const;

  // A user's edit of a field or box (the window's controls): runs `edit` on the Panel,
  // or refuses it (false) while a board operation runs. During a status poll it waits
  // for the poll's end (true), so `edit` must own what it refers to.
  [[nodiscard]] bool UserEdit(const std::function<void(Panel&)>& edit);
  // While a status poll runs, `work` (a request of the user's: a menu command, a
  // dialog that starts an operation) waits for the poll's end and runs then: true.
  // Otherwise false, and the caller goes on at once. The public operations below and
  // UserEdit do this themselves.
  bool AfterPoll(std::function<void()> work) { return gate_.Defer(std::move(work)); }

  // Auto Scan over `ports` (names), opening each with `open`; the outcome is reported
  // with a message box and the status text.
  void AutoScan(const std::vector<std::string>& ports, const LinkOpener& open);
  // The port check of each of `ports`, each opened with `open` (the board's own port is
  // checked on its open link); without names, the port where Auto Scan found the board
  // and the ports it could not open. Refused (nothing) while an operation runs.
  std::vector<PortCheck> CheckPorts(const std::vector<std::string>& ports, const LinkOpener& open);

  // Runs a row of the command table: its one frame or its operation, as one busy-gated
  // board operation (a row that talks to no board is only refused while one runs).
  // Rows whose front end supplies more (Auto Scan, the list clicks, the sweep) do nothing.
  void Run(const Command& command);

  // List clicks: write (List3) and read (List4) of row `row` of group `group`.
  void WriteRow(Group group, int row);
  void ReadRow(Group group, int row);
  // Writes main register `address` (0x00-0x0F) from the image; NotAvailable otherwise.
  void WriteRegister(int address);

  // The table's rows by name, for callers that know which one they want.
  // Strobe buttons 0..7 ("Sleep" .. "D_Sleep_high"), "Reset IC", "TFR", "RFR".
  void Strobe(int index);
  void ResetChip();
  void ResetTxFifo();
  void ResetRxFifo();

  void LoadAll();
  // Load All with only the rows whose chip value is unknown or differs from the image.
  void LoadChanged();
  void InitRF();

  // What the chip was last seen to hold, row by row.
  const ChipState& Chip() const { return chip_; }

  // Read All: every row of the Read list, with a summary in the log and the status.
  void ReadAll();
  const ReadAllOutcome& LastReadAll() const { return readAll_; }
  // Verify: Read All, then the registers and fields where the chip differs from the
  // image, in the log and the status; LastResult is Failed when any differs.
  void Verify();
  const VerifyOutcome& LastVerify() const { return verify_; }

  // Reads every status register as the read list would; the log is left as it was.
  StatusReading ReadStatus();
  // One reading of a watch, as ReadStatus but held as a poll: the window stays usable,
  // and the public operations asked for meanwhile run when it ends. The status text
  // stays as it was unless the reading failed.
  StatusReading PollStatus();
  // Ends the running poll after the register it is reading (the watch was stopped);
  // its reading then says `stopped`.
  void StopPoll() { stopPoll_ = true; }
  // Init. RF at each of `frequencies` (MHz), until done or cancelled; the user's RF
  // frequency is put back at the end. The runs' records, also added to the history.
  std::vector<CalibrationRecord> CalibrationSweep(const std::vector<double>& frequencies,
                                                  SweepProgress& progress);
  // Every Init. RF run of the session.
  CalibrationHistory& History() { return history_; }
  void WriteId();
  void ReadId();

  // "Load File ...": through the Host's file dialog; LoadFifoFile reads a chosen path.
  void LoadFifoFileDialog();
  [[nodiscard]] bool LoadFifoFile(const std::string& path, std::string* error);
  void WriteTxFifo();
  void ReadRxFifo();

  // The link test: this board transmits and `receiver` receives, each loaded with its
  // own settings first (Load All), then packet after packet as PlanPacket says.
  // Settings that cannot carry packets are refused before any frame; a board that
  // fails ends the test, and what was counted is kept, as it is on a cancel. The
  // summary goes to this board's log and status.
  LinkTestResult LinkTest(Operations& receiver, const LinkTestOptions& options,
                          LinkTestProgress& progress);

  // Inserts `text` and CR LF at the log's insertion point.
  void Display_Status(const std::string& text);

  // How the last Load All went: registers written without a fault, registers with a
  // failed frame, and the first of them ("PA03"; "ID" for the ID code).
  struct LoadAllOutcome {
    int written = 0;
    int failed = 0;
    std::string firstFailed;
    bool interrupted = false;                 // stopped by the user before the last register
    std::vector<std::string> failedIds = {};  // every register that failed, in order
  };
  const LoadAllOutcome& LastLoadAll() const { return loadAll_; }

  std::array<int32_t, 4> SavedMainRegs{};
  std::array<std::string, 4> CalResults{"0", "0", "0", "0"};

  // The FIFO file dialog: the folder first proposed (the program's folder until the
  // window sets it) and the last chosen path.
  std::string programFolder = ".";
  std::string dialogFolder;
  std::string dialogFileName;

 private:
  friend struct CommandRows;
  friend class InitRfRun;

  // Runs one public operation with the core marked busy, or refuses it.
  template <class Fn>
  void Gated(Fn&& fn, HoldKind kind = HoldKind::Operation);

  // Bits 15:12 of PLL V choose what the chip shows in Page A 10 (VCB) and 3 (RSSI).
  static constexpr BitRun kReadOutSelect{15, 12, "05"};

  // The operations themselves, without the busy gate, so that Load All and Init. RF
  // can run them as steps.
  void DoWriteRow(Group group, int row);
  // False when the board did not answer the read of the register (or window).
  bool DoReadRow(Group group, int row);
  // False when the board did not acknowledge the write.
  bool DoWriteRegister(int address);
  // Reads main register `address` (a page's through its window); nothing when the board
  // did not answer.
  std::optional<uint16_t> ReadWord(int address);
  // One 16-bit write with its status text; false when the board did not acknowledge it.
  bool SendWord(int address, int32_t value);
  // A byte-string page's bytes into the staging buffer, and from there to the chip;
  // false when the board did not acknowledge them.
  bool SendBytes(const PlannedWrite& write);
  // The row main register `address` reaches on the chip: a page window reaches the page
  // the chip has selected. Nullptr when that page is not known, or for no register.
  const RegisterDesc* ChipRowAt(int address) const;
  // A write or read of main register `address` goes into the chip state.
  void NoteChipWrite(int address, int64_t value, bool ok);
  void NoteChipRead(int address, std::optional<uint16_t> word);
  // The rows Init. RF leaves changed on the chip: calibration enables that clear
  // themselves, results, and the read-out selects it writes.
  static std::vector<const RegisterDesc*> CalibratedRegisters();
  // The planned writes of one row with the row's log lines: a page's own write follows
  // only a page select the board took.
  void SendRow(const RegisterDesc& r, std::span<const PlannedWrite> writes);
  // The planned writes of Write ID.
  void SendIdCode(std::span<const PlannedWrite> writes);
  void DoOneFrame(const Command& command);
  // `changedOnly`: only the steps the chip state does not show as taken.
  void DoLoadAll(bool changedOnly = false);
  // After Load All of its own: the summary line, and a status that tells a failure.
  void ReportLoadAll();
  // Load All as its button runs it: counted afresh and reported.
  void DoLoadAllReported();
  void DoInitRF();
  // Read All without its report, for Verify; the outcome goes to readAll_.
  void DoReadAll();
  void ReportReadAll();
  void DoReadAllReported();
  void DoVerify();
  StatusReading DoReadStatus();
  // The status read of the table's row: the reading goes to the caller that asks for it.
  void DoStatusRead();
  std::vector<CalibrationRecord> DoCalibrationSweep(const std::vector<double>& frequencies,
                                                    SweepProgress& progress);
  void DoWriteId();
  void DoReadId();
  void DoWriteTxFifo();
  void DoReadRxFifo();
  void DoLoadFifoFileDialog();
  void DoLinkTest(Operations& receiver, const LinkTestOptions& options, LinkTestProgress& progress,
                  LinkTestResult& result);

  // The guard of every board operation; false (and NoBoard) when no board was found,
  // or (Failed) when its port went away and does not open again.
  [[nodiscard]] bool Guard();
  // The port the board was found on went away (unplugged, the other side closed).
  bool BoardLost() const;
  // Opens the lost board's port again, once an operation, and greets the board as a
  // scan does; false when it stays away.
  bool Reconnect();
  // After an operation: a lost board is named in the status and the log.
  void ReportLostBoard();
  // Notes a failed command for LastResult and passes its outcome on.
  bool Note(bool ok);

  // Sets the page-select field of the window of `pages` and writes its register; false
  // when the board did not take it (the page's own write or read must not follow).
  [[nodiscard]] bool SelectPage(Group pages, int page);
  // An operation whose line could not be trusted ends with one message saying why.
  void ReportLineTrouble();
  // The register holding the page-select fields (0x07).
  static const RegisterDesc& PageSelectRegister();
  // What Load All and Init. RF put back at their end: the read-out select (0x05), the
  // page selects and the two page windows.
  static std::vector<const RegisterDesc*> PutBackRegisters();
  // The hex boxes of a byte-string page, the last box first.
  std::string BoxTexts(const RegisterDesc& r) const;
  void SetModeChecks(bool fbc, bool vbc, bool vcc, bool rssc);
  void SetRfFrequencyText(const std::string& text);
  int Control(const std::string& name) const;

  Panel& panel_;
  Host& host_;
  // The staging buffer of the byte-string registers; the protocol sends from it and
  // reads into it.
  std::array<uint8_t, BoardProtocol::kByteRegsSize> byteRegs_{};
  BoardProtocol protocol_;
  LinkState link_;
  BusyGate gate_;
  OpResult result_ = OpResult::Ok;
  CalibrationHistory history_;
  // A sweep reports its failed runs itself: no error box for each of them.
  bool calibrationBox_ = true;
  int failures_ = 0;  // failed board commands since the program started
  LoadAllOutcome loadAll_;
  ReadAllOutcome readAll_;
  VerifyOutcome verify_;
  bool reconnectTried_ = false;
  bool stopPoll_ = false;
  ChipState chip_;
};

// Waits `seconds` on the steady clock, asleep; serves no user events meanwhile.
void DelaySeconds(double seconds);

}  // namespace rfreg
