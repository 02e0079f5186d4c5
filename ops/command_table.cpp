// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the command table.
#include <array>
#include <stdexcept>
#include <string>

#include "ops/command_table.h"
#include "ops/operations.h"

namespace rfreg {
namespace {

template <int N>
bool SendStrobe(BoardProtocol& p) {
  return p.SendStrobe(N);
}

template <int N>
constexpr OneFrame kStrobeFrame{&SendStrobe<N>, "Strobe command Fail", "Strobe command Completed",
                                " > Strobe Command..."};

constexpr OneFrame kResetFrame{[](BoardProtocol& p) { return p.ResetRadio(); }, "Reset Radio Fail",
                               "Reset Radio Completed", " > Reset RF..."};
constexpr OneFrame kTxPointerFrame{[](BoardProtocol& p) { return p.ResetTxFifoPointer(); },
                                   "Tx FIFO Reset Pointer Fail", "Tx FIFO Reset Pointer Completed",
                                   " > Tx FIFO Reset Pointer"};
constexpr OneFrame kRxPointerFrame{[](BoardProtocol& p) { return p.ResetRxFifoPointer(); },
                                   "Rx FIFO Reset Pointer Fail", "Rx FIFO Reset Pointer Completed",
                                   " > Rx FIFO Reset Pointer"};

template <int N>
void RunStrobe(Operations& ops) {
  ops.Strobe(N);
}

template <int N>
constexpr Command Strobe(std::string_view caption, std::string_view cli) {
  return {.button = std::array{"Cmd_Strobe_0", "Cmd_Strobe_1", "Cmd_Strobe_2", "Cmd_Strobe_3",
                               "Cmd_Strobe_4", "Cmd_Strobe_5", "Cmd_Strobe_6", "Cmd_Strobe_7"}[N],
          .caption = caption,
          .cli = cli,
          .help = "send a strobe command",
          .readsSettings = false,
          .kind = CommandKind::Strobe,
          .run = &RunStrobe<N>,
          .frame = &kStrobeFrame<N>};
}

constexpr std::array kCommands{
    Command{.button = "Cmd_AutoScan",
            .caption = "Auto Scan",
            .cli = "scan",
            .help = "find the board (Auto Scan) and print its port",
            .readsSettings = false,
            .kind = CommandKind::Scan},
    Command{.button = "",
            .caption = "",
            .cli = "write",
            .help = "write one register from the settings to the chip",
            .readsSettings = true,
            .kind = CommandKind::WriteRow},
    Command{.button = "",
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
    Command{.button = "Cmd_loadall",
            .caption = "Load All",
            .cli = "load-all",
            .help = "write every register and the ID code (Load All)",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.LoadAll(); }},
    Command{.button = "Cmd_InitRF",
            .caption = "Init. RF",
            .cli = "init-rf",
            .help = "reset, load and calibrate the chip, and report the results (Init. RF)",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.InitRF(); },
            .calibrationRecord = true},
    Command{.button = "Cmd_ReadStatus",
            .caption = "Read status",
            .cli = "status",
            .help = "read every status field of the chip, once or every MS milliseconds",
            .readsSettings = true,
            .kind = CommandKind::StatusRead,
            .run = [](Operations& o) { static_cast<void>(o.ReadStatus()); }},
    Command{.button = "Cmd_Sweep",
            .caption = "Sweep",
            .cli = "sweep",
            .help = "run Init. RF at every frequency from A to B MHz in steps of S and print "
                    "each run's calibration record",
            .readsSettings = true,
            .kind = CommandKind::Sweep},
    Command{.button = "Cmd_Reset",
            .caption = "Reset IC",
            .cli = "reset",
            .help = "reset the chip (Reset IC)",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.ResetChip(); },
            .frame = &kResetFrame},
    Command{.button = "Cmd_TxFIFORst",
            .caption = "TFR",
            .cli = "tfr",
            .help = "reset the TX FIFO pointer",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.ResetTxFifo(); },
            .frame = &kTxPointerFrame},
    Command{.button = "Cmd_RxFIFORst",
            .caption = "RFR",
            .cli = "rfr",
            .help = "reset the RX FIFO pointer",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.ResetRxFifo(); },
            .frame = &kRxPointerFrame},
    Command{.button = "Cmd_ReadID",
            .caption = "Read ID",
            .cli = "id-read",
            .help = "read the ID code",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.ReadId(); }},
    Command{.button = "Cmd_WriteID",
            .caption = "Write ID",
            .cli = "id-write",
            .help = "write the ID code",
            .readsSettings = true,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.WriteId(); }},
    Command{.button = "Cmd_ReadFromFIFO",
            .caption = "Read from Rx FIFO",
            .cli = "fifo-read",
            .help = "read the 64 bytes of the RX FIFO",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.ReadRxFifo(); },
            .fifo = FifoSide::Rx},
    Command{.button = "Cmd_FileLoadIn",
            .caption = "Load File ...",
            .cli = "",
            .help = "",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.LoadFifoFileDialog(); }},
    Command{.button = "Cmd_WritetoFIFO",
            .caption = "Write to Tx FIFO",
            .cli = "fifo-write",
            .help = "load a FIFO data file and write it to the TX FIFO",
            .readsSettings = false,
            .kind = CommandKind::Plain,
            .run = [](Operations& o) { o.WriteTxFifo(); },
            .fifo = FifoSide::Tx,
            .dataFile = true},
};

}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}

const Command& CommandOfButton(std::string_view button) {
  for (const Command& c : kCommands) {
    if (!c.button.empty() && c.button == button) return c;
  }
  throw std::out_of_range("no command button " + std::string(button));
}

const Command* StrobeCommand(int index) {
  int k = 0;
  for (const Command& c : kCommands) {
    if (c.kind != CommandKind::Strobe) continue;
    if (k++ == index) return &c;
  }
  return nullptr;
}

}  // namespace rfreg
