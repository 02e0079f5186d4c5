// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the command table.
#include "ops/command_table.h"

#include <array>
#include <stdexcept>
#include <string>

#include "ops/operations.h"

namespace rfreg {
namespace {

// One plain function per strobe index, so that its address fits OneFrame::send, a function pointer
// that carries no state; N is the strobe number handed to BoardProtocol::SendStrobe.
template <int N>
bool SendStrobe(BoardProtocol& p) {
  return p.SendStrobe(N);
}

// A variable template, so each strobe index gets its own constexpr frame with the same status and
// log texts, and Strobe<N> can store the address of the instance for its own N.
template <int N>
constexpr OneFrame kStrobeFrame{&SendStrobe<N>, "Strobe command Fail", "Strobe command Completed",
                                " > Strobe Command..."};

// Captureless lambdas convert to the plain function pointer that OneFrame::send holds; each of
// these three frames sends one frame that takes no argument.
constexpr OneFrame kResetFrame{[](BoardProtocol& p) { return p.ResetRadio(); }, "Reset Radio Fail",
                               "Reset Radio Completed", " > Reset RF..."};
constexpr OneFrame kTxPointerFrame{[](BoardProtocol& p) { return p.ResetTxFifoPointer(); },
                                   "Tx FIFO Reset Pointer Fail", "Tx FIFO Reset Pointer Completed",
                                   " > Tx FIFO Reset Pointer"};
constexpr OneFrame kRxPointerFrame{[](BoardProtocol& p) { return p.ResetRxFifoPointer(); },
                                   "Rx FIFO Reset Pointer Fail", "Rx FIFO Reset Pointer Completed",
                                   " > Rx FIFO Reset Pointer"};

// Builds the row of strobe N. The id is Sleep + N, so Strobe<3> gets CommandId::Pll, and N also
// picks the button name, so N must stay within 0..7 to index the eight names. Caption and CLI name
// come from the caller, while help, readsSettings and kind are the same for all eight.
template <int N>
constexpr Command Strobe(std::string_view caption, std::string_view cli) {
  // This arithmetic holds only while the eight strobe ids follow Sleep without a gap in CommandId.
  return {.id = static_cast<CommandId>(static_cast<int>(CommandId::Sleep) + N),
          .button = std::array{"Cmd_Strobe_0", "Cmd_Strobe_1", "Cmd_Strobe_2", "Cmd_Strobe_3",
                               "Cmd_Strobe_4", "Cmd_Strobe_5", "Cmd_Strobe_6", "Cmd_Strobe_7"}[N],
          .caption = caption,
          .cli = cli,
          .help = "send a strobe command",
          .readsSettings = false,
          .kind = CommandKind::Strobe,
          .frame = &kStrobeFrame<N>};
}

}  // namespace

// A friend of Operations: the rows name the operations they run.
struct CommandRows {
  // Declared here and defined constexpr below, so that the static_assert can walk the rows at
  // compile time.
  static const std::array<Command, 25> kAll;
};

// The rows must sit in CommandId order, because CommandOf indexes by id and the check below
// enforces it. A row left out becomes a value-initialized row whose id is AutoScan, which that
// check rejects. Scan, WriteRow, ReadRow and Sweep rows set neither frame nor operation, since
// they are carried out elsewhere. The two list-click rows have an empty button, and LoadFifoFile
// has an empty cli, which keeps it out of the CLI.
constexpr std::array<Command, 25> CommandRows::kAll{
    Command{.id = CommandId::AutoScan,
            .button = "Cmd_AutoScan",
            .caption = "Auto Scan",
            .cli = "scan",
            .help = "find the board (Auto Scan) and print its port",
            .readsSettings = false,
            .kind = CommandKind::Scan},
    Command{.id = CommandId::WriteRow,
            .button = "",
            .caption = "",
            .cli = "write",
            .help = "write one register from the settings to the chip",
            .readsSettings = true,
            .kind = CommandKind::WriteRow},
    Command{.id = CommandId::ReadRow,
            .button = "",
            .caption = "",
            .cli = "read",
            .help = "read one register back and print its status fields",
            .readsSettings = true,
            .kind = CommandKind::ReadRow},
    Strobe<0>("Sleep", "sleep"),
    Strobe<1>("IDLE", "idle"),
    Strobe<2>("Standby", "standby"),
    Strobe<3>("PLL", "pll"),
    Strobe<4>("RX", "rx"),
    Strobe<5>("TX", "tx"),
    Strobe<6>("D_Sleep_Tri", "d_sleep_tri"),
    Strobe<7>("D_Sleep_high", "d_sleep_high"),
    Command{.id = CommandId::LoadAll,
            .button = "Cmd_loadall",
            .caption = "Load All",
            .cli = "load-all",
            .help = "write every register and the ID code (Load All)",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoLoadAllReported},
    Command{.id = CommandId::InitRf,
            .button = "Cmd_InitRF",
            .caption = "Init. RF",
            .cli = "init-rf",
            .help = "reset, load and calibrate the chip, and report the results (Init. RF)",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoInitRF,
            .calibrationRecord = true},
    Command{.id = CommandId::ReadStatus,
            .button = "Cmd_ReadStatus",
            .caption = "Read status",
            .cli = "status",
            .help = "read every status field of the chip, once or every MS milliseconds",
            .readsSettings = true,
            .kind = CommandKind::StatusRead,
            .operation = &Operations::DoStatusRead},
    Command{.id = CommandId::Sweep,
            .button = "Cmd_Sweep",
            .caption = "Sweep",
            .cli = "sweep",
            .help = "run Init. RF at every frequency from A to B MHz in steps of S and print "
                    "each run's calibration record",
            .readsSettings = true,
            .kind = CommandKind::Sweep},
    Command{.id = CommandId::ResetChip,
            .button = "Cmd_Reset",
            .caption = "Reset IC",
            .cli = "reset",
            .help = "reset the chip (Reset IC)",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .frame = &kResetFrame},
    Command{.id = CommandId::ResetTxFifo,
            .button = "Cmd_TxFIFORst",
            .caption = "TFR",
            .cli = "tfr",
            .help = "reset the TX FIFO pointer",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .frame = &kTxPointerFrame},
    Command{.id = CommandId::ResetRxFifo,
            .button = "Cmd_RxFIFORst",
            .caption = "RFR",
            .cli = "rfr",
            .help = "reset the RX FIFO pointer",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .frame = &kRxPointerFrame},
    Command{.id = CommandId::ReadId,
            .button = "Cmd_ReadID",
            .caption = "Read ID",
            .cli = "id-read",
            .help = "read the ID code",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoReadId},
    Command{.id = CommandId::WriteId,
            .button = "Cmd_WriteID",
            .caption = "Write ID",
            .cli = "id-write",
            .help = "write the ID code",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoWriteId},
    Command{.id = CommandId::ReadRxFifo,
            .button = "Cmd_ReadFromFIFO",
            .caption = "Read from Rx FIFO",
            .cli = "fifo-read",
            .help = "read the 64 bytes of the RX FIFO",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoReadRxFifo,
            .fifo = FifoSide::Rx},
    Command{.id = CommandId::LoadFifoFile,
            .button = "Cmd_FileLoadIn",
            .caption = "Load File ...",
            .cli = "",
            .help = "",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoLoadFifoFileDialog,
            .board = false},
    Command{.id = CommandId::WriteTxFifo,
            .button = "Cmd_WritetoFIFO",
            .caption = "Write to Tx FIFO",
            .cli = "fifo-write",
            .help = "load a FIFO data file and write it to the TX FIFO",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoWriteTxFifo,
            .fifo = FifoSide::Tx,
            .dataFile = true},
    Command{.id = CommandId::ReadAll,
            .button = "Cmd_ReadAll",
            .caption = "Read All",
            .cli = "read-all",
            .help = "read back every register of the read list (Read All)",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoReadAllReported},
    Command{.id = CommandId::Verify,
            .button = "Cmd_Verify",
            .caption = "Verify",
            .cli = "verify",
            .help = "read back every register and name the registers and fields where the "
                    "chip differs from the settings FILE (Verify)",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .operation = &Operations::DoVerify},
};

namespace {
// Stops at the first row whose id differs from its position. For example, swapping the IDLE and
// Standby rows puts Standby (5) at index 4 and fails the check.
constexpr bool InIdOrder(const std::array<Command, 25>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id != static_cast<CommandId>(i)) return false;
  }
  return true;
}
// Because this is checked at compile time, CommandOf can index the array directly without
// searching.
static_assert(InIdOrder(CommandRows::kAll), "each row sits at the position of its id");
}  // namespace

// A view over the static array: it stays valid for the whole run and lists the rows in CommandId
// order.
std::span<const Command> Commands() {
  return CommandRows::kAll;
}

// A constant-time lookup that rests on the static_assert above; id must be one of the declared
// enumerators for the index to fall inside the 25 rows.
const Command& CommandOf(CommandId id) {
  return CommandRows::kAll[static_cast<size_t>(id)];
}

// A linear search, where the first match wins. Rows with an empty button are skipped, so an empty
// query throws instead of matching the WriteRow row, whose button is also empty.
const Command& CommandOfButton(std::string_view button) {
  for (const Command& c : CommandRows::kAll) {
    if (!c.button.empty() && c.button == button) return c;
  }
  throw std::out_of_range("no command button " + std::string(button));
}

const Command* StrobeCommand(int index) {
  // DeepSleepHigh minus Sleep plus one gives 10 − 3 + 1 = 8 strobes, derived from the enum so that
  // it follows the CommandId order.
  constexpr int kStrobes =
      static_cast<int>(CommandId::DeepSleepHigh) - static_cast<int>(CommandId::Sleep) + 1;
  // An index of -1 or 8 gives nullptr, which lets the exchange decoder fall back to printing the
  // bare number.
  if (index < 0 || index >= kStrobes) return nullptr;
  // For example, index 2 gives Sleep + 2 = Standby, and the pointer refers into the static table.
  return &CommandOf(static_cast<CommandId>(static_cast<int>(CommandId::Sleep) + index));
}

}  // namespace rfreg
