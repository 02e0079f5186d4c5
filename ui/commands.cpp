/*
 * Holds the fixed table of command buttons and builds buttons from it. Each entry pairs an object
 * name and a caption with a plain function pointer over Operations. The eight strobe entries share
 * one template, instantiated once per strobe number, and the others wrap a single Operations call
 * in a lambda without captures. Auto Scan carries no function. CommandButtons hands out the whole
 * table so the buttons can be connected, and MakeCommandButton looks an entry up by name for the
 * frames and tabs that place it.
 */
#include "ui/commands.h"

#include <QPushButton>
#include <array>

#include "ops/operations.h"

namespace rfreg::ui {

namespace {

// Each N yields a separate function with no captures, so it fits the table's plain function
// pointer; RunStrobe<2> calls Strobe(2) for "Standby".
template <int N>
void RunStrobe(Operations& ops) {
  ops.Strobe(N);
}

// A constexpr array with static storage, so the span that CommandButtons returns stays valid for
// the whole program; the lambdas convert to function pointers because none of them captures.
constexpr std::array kButtons{
    CommandButton{"Cmd_AutoScan", "Auto Scan", nullptr},
    CommandButton{"Cmd_Strobe_0", "Sleep", &RunStrobe<0>},
    CommandButton{"Cmd_Strobe_1", "IDLE", &RunStrobe<1>},
    CommandButton{"Cmd_Strobe_2", "Standby", &RunStrobe<2>},
    CommandButton{"Cmd_Strobe_3", "PLL", &RunStrobe<3>},
    CommandButton{"Cmd_Strobe_4", "RX", &RunStrobe<4>},
    CommandButton{"Cmd_Strobe_5", "TX", &RunStrobe<5>},
    CommandButton{"Cmd_Strobe_6", "D_Sleep_Tri", &RunStrobe<6>},
    CommandButton{"Cmd_Strobe_7", "D_Sleep_high", &RunStrobe<7>},
    CommandButton{"Cmd_Reset", "Reset IC", [](Operations& o) { o.ResetChip(); }},
    CommandButton{"Cmd_TxFIFORst", "TFR", [](Operations& o) { o.ResetTxFifo(); }},
    CommandButton{"Cmd_RxFIFORst", "RFR", [](Operations& o) { o.ResetRxFifo(); }},
    CommandButton{"Cmd_loadall", "Load All", [](Operations& o) { o.LoadAll(); }},
    CommandButton{"Cmd_InitRF", "Init. RF", [](Operations& o) { o.InitRF(); }},
    CommandButton{"Cmd_ReadID", "Read ID", [](Operations& o) { o.ReadId(); }},
    CommandButton{"Cmd_WriteID", "Write ID", [](Operations& o) { o.WriteId(); }},
    CommandButton{"Cmd_FileLoadIn", "Load File ...", [](Operations& o) { o.LoadFifoFileDialog(); }},
    CommandButton{"Cmd_WritetoFIFO", "Write to Tx FIFO", [](Operations& o) { o.WriteTxFifo(); }},
    CommandButton{"Cmd_ReadFromFIFO", "Read from Rx FIFO", [](Operations& o) { o.ReadRxFifo(); }},
};

}  // namespace

std::span<const CommandButton> CommandButtons() {
  return kButtons;
}

// The name is searched linearly and the first matching entry wins; an unknown name creates no
// button and gives nullptr.
QPushButton* MakeCommandButton(std::string_view name, QWidget* parent) {
  for (const CommandButton& b : kButtons) {
    if (b.name != name) continue;
    // Explicit lengths are passed because a string_view need not end in a null character.
    auto* button = new QPushButton(
        QString::fromUtf8(b.caption.data(), static_cast<qsizetype>(b.caption.size())), parent);
    button->setObjectName(QString::fromUtf8(b.name.data(), static_cast<qsizetype>(b.name.size())));
    // With auto-default off, focusing this button inside a dialog does not make Return press it.
    button->setAutoDefault(false);
    return button;
  }
  return nullptr;
}

}  // namespace rfreg::ui
