// SPDX-License-Identifier: GPL-3.0-or-later
// The command table: every button of the window that runs a command, and every board
// subcommand of rfreg-cli, in one list. The window's buttons and the CLI's subcommands
// are built from it, and Operations::Run carries a row out; a new command is one row
// here, with its CommandId.
#pragma once

#include <span>
#include <string_view>

namespace rfreg {

class BoardProtocol;
class Operations;

enum class CommandKind {
  Plain,       // Operations::Run carries it out
  Strobe,      // Operations::Run carries it out; rfreg-cli gathers the strobes under `strobe NAME`
  Scan,        // Auto Scan: the front end supplies its ports
  WriteRow,    // a click in the Load list (rfreg-cli: `write REG`)
  ReadRow,     // a click in the Read list (rfreg-cli: `read REG`)
  StatusRead,  // every status field at once (the status view; rfreg-cli: `status`)
  Sweep,       // Init. RF over a range of frequencies (the sweep dialog; rfreg-cli: `sweep`)
};

// The rows of the table, in its order: how code names a command.
enum class CommandId {
  AutoScan,
  WriteRow,
  ReadRow,
  Sleep,  // the eight strobes, in their order
  Idle,
  Standby,
  Pll,
  Rx,
  Tx,
  DeepSleepTri,
  DeepSleepHigh,
  LoadAll,
  InitRf,
  ReadStatus,
  Sweep,
  ResetChip,
  ResetTxFifo,
  ResetRxFifo,
  ReadId,
  WriteId,
  ReadRxFifo,
  LoadFifoFile,
  WriteTxFifo,
  ReadAll,
  Verify,
};

// The FIFO transfer buttons are off while their own transfer runs.
enum class FifoSide { None, Tx, Rx };

// A command that is one frame: what it sends and how it reports.
struct OneFrame {
  bool (*send)(BoardProtocol& protocol);
  std::string_view fail;     // status when refused or unanswered
  std::string_view done;     // status when acknowledged
  std::string_view logLine;  // log line before " ... Ok"
};

struct Command {
  CommandId id;
  std::string_view button;   // object name of the window's button; "" for the list clicks
  std::string_view caption;  // the button's caption
  std::string_view cli;      // rfreg-cli subcommand; a strobe: its NAME; "" = not in the CLI
  std::string_view help;     // the subcommand's help
  bool readsSettings;        // the command reads the settings (rfreg-cli offers --config)
  CommandKind kind;
  // What Operations::Run carries out for a Plain, Strobe or StatusRead row: its one
  // frame, or an operation of its own.
  const OneFrame* frame = nullptr;
  void (Operations::*operation)() = nullptr;
  bool board = true;  // talks to the board (the file dialog does not): runs as one operation
  FifoSide fifo = FifoSide::None;
  bool dataFile = false;           // rfreg-cli loads a FIFO data file (DATAFILE) before it runs
  bool calibrationRecord = false;  // rfreg-cli offers --json: the run's calibration record
};

// In the order rfreg-cli lists them.
std::span<const Command> Commands();
const Command& CommandOf(CommandId id);
// The command of a window's button; throws std::out_of_range naming it when there is none.
const Command& CommandOfButton(std::string_view button);
// Strobe `index` (0..7, "Sleep" .. "D_Sleep_high"); nullptr for another index.
const Command* StrobeCommand(int index);

}  // namespace rfreg
