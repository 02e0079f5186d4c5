// SPDX-License-Identifier: GPL-3.0-or-later
// `link-test`: packets from one board to another, counted, with PER, BER and RSSI.
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/board_session.h"
#include "cli/interrupt.h"
#include "cli/subcommands.h"
#include "cli/terminal.h"
#include "export/board_json.h"
#include "export/exports.h"
#include "format/number_text.h"
#include "link/ports.h"

namespace rfreg::cli {
namespace {

// packets defaults to 100. random is not an option of its own: it is set from whether --random was
// given, because any seed, 0 included, is a valid seed.
struct LinkTestArgs {
  std::string tx, rx;
  std::string config, txConfig, rxConfig;
  int packets = 100;
  std::string payloadFile;
  uint32_t seed = 0;
  bool random = false;
  bool json = false;
  std::string csv;
};

// "packet 12/100: ok  PER 0.0833" on one line of the terminal, rewritten each packet.
class TerminalProgress : public LinkTestProgress {
 public:
  explicit TerminalProgress(bool show) : show_(show) {}
  // Ends the rewritten progress line so that later output starts on a line of its own; nothing is
  // written when no packet was shown.
  ~TerminalProgress() override {
    if (shown_) std::cerr << "\n";
  }
  void Packet(const PacketRow& row, const LinkTestResult& soFar, int total) override {
    if (!show_) return;
    std::string line = "packet " + DecimalText(row.index) + "/" + DecimalText(total) + ": " +
                       PacketResultText(row.result);
    if (const auto per = soFar.Per()) {
      line += "  PER " + NumberText(per->value, std::chars_format::fixed, 4);
    }
    if (row.rssi) line += "  RSSI " + DecimalText(*row.rssi);
    // Pads over a longer line before it.
    std::cerr << "\r" << line << std::string(line.size() < width_ ? width_ - line.size() : 0, ' ')
              << std::flush;
    width_ = std::max(width_, line.size());
    shown_ = true;
  }
  // The test counts as cancelled once a SIGINT or SIGTERM has been noted.
  bool Cancelled() override { return InterruptSignal() != 0; }

 private:
  bool show_;
  bool shown_ = false;
  size_t width_ = 0;
};

void Run(Context& ctx, const LinkTestArgs& args) {
  // Called before the sessions exist and before any scan thread starts, as CatchInterrupts
  // requires.
  CatchInterrupts();
  // The names compared here are those stored after ResolvePortName, so two spellings that resolve
  // to the same name are caught.
  if (args.tx == args.rx) {
    Fail(ctx, "--tx and --rx name the same port " + args.tx + "; the link test needs two boards");
    return;
  }
  BoardArgs txArgs, rxArgs;
  txArgs.ports = {args.tx};
  rxArgs.ports = {args.rx};
  // A board's own settings file wins; otherwise both boards take --config, which the options keep
  // apart from --tx-config and --rx-config.
  txArgs.config = args.txConfig.empty() ? args.config : args.txConfig;
  rxArgs.config = args.rxConfig.empty() ? args.config : args.rxConfig;
  BoardSession tx(txArgs, std::cerr);
  BoardSession rx(rxArgs, std::cerr);
  // The receiver is not prepared when the transmitter's Prepare fails.
  if (!tx.Prepare(ctx) || !rx.Prepare(ctx)) return;

  LinkTestOptions options;
  options.packets = args.packets;
  if (!args.payloadFile.empty()) {
    std::string error;
    if (!tx.ops().LoadFifoFile(args.payloadFile, &error)) {
      Fail(ctx, error);
      return;
    }
    options.payload = PayloadKind::File;
    // The payload file is loaded into the transmitter's FIFO data, and the packet bytes are taken
    // from there.
    options.fileBytes = tx.ops().protocol().TxFifoData;
  } else if (args.random) {
    options.payload = PayloadKind::Random;
    options.seed = args.seed;
  }
  // Settings that cannot carry packets: said before any frame, the scan's included.
  for (const auto& [session, who] : {std::pair{&tx, "Transmitter"}, std::pair{&rx, "Receiver"}}) {
    const std::string refusal = LinkRefusal(session->panel(), who);
    if (!refusal.empty()) {
      Fail(ctx, refusal);
      return;
    }
  }

  // The transmitter is scanned before the receiver. The first one that finds no board ends the run
  // with exit 1 and that board's panel status.
  for (BoardSession* session : {&tx, &rx}) {
    if (!session->Scan()) {
      std::cerr << "rfreg-cli: " << (session == &tx ? "transmitter" : "receiver") << " "
                << (session == &tx ? args.tx : args.rx) << ": " << session->ops().panel().Status()
                << "\n";
      ctx.exitCode = 1;
      return;
    }
  }

  LinkTestResult result;
  {
    // Progress shows only when stderr is a terminal, and never with --json.
    TerminalProgress progress(!args.json && StderrIsTerminal());
    result = tx.ops().LinkTest(rx.ops(), options, progress);
  }
  // The exit code is 0 only when the result is complete; the steps below may still change it.
  ctx.exitCode = result.Complete() ? 0 : 1;
  if (!result.refusal.empty()) {
    Fail(ctx, result.refusal);
    return;
  }
  if (args.json) {
    std::cout << LinkTestJson(result).dump() << std::endl;
  } else {
    for (const std::string& line : LinkTestSummary(result)) std::cout << line << "\n";
    std::cout.flush();
  }
  // A failure is reported on stderr after the results already gathered have been printed.
  if (!result.failure.empty()) std::cerr << "rfreg-cli: " << result.failure << "\n";
  if (!args.csv.empty()) {
    std::string error;
    if (!WriteFileAtomically(args.csv, LinkTestCsv(result), &error)) {
      std::cerr << "rfreg-cli: " << error << "\n";
      // A CSV write error gives exit 2 only when the run succeeded, so a failed run keeps its exit
      // code 1.
      if (ctx.exitCode == 0) ctx.exitCode = 2;
    }
  }
  // Called last, so the 128 + signal code of an interrupt replaces whatever exit code was set
  // before.
  NoteInterrupt(ctx);
}

}  // namespace

void AddLinkTestCommand(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<LinkTestArgs>();
  CLI::App* cmd = app.add_subcommand(
      "link-test",
      "send packets from the board on --tx to the board on --rx and print what arrived: "
      "packets received, CRC errors, missed, PER with its 95% interval, BER and RSSI");
  const auto port = [](const std::string& name) { return ResolvePortName(name); };
  cmd->add_option("--tx", args->tx, "the transmitting board's port (as --port names it)")
      ->required()
      ->transform(port);
  cmd->add_option("--rx", args->rx, "the receiving board's port")->required()->transform(port);
  // Kept as an option object so that the per-board files can exclude it.
  CLI::Option* config =
      cmd->add_option("--config", args->config, "settings file for both boards (FIFO mode)")
          ->option_text("FILE");
  cmd->add_option("--tx-config", args->txConfig, "settings file for the transmitter")
      ->option_text("FILE")
      ->excludes(config);
  cmd->add_option("--rx-config", args->rxConfig, "settings file for the receiver")
      ->option_text("FILE")
      ->excludes(config);
  cmd->add_option("--packets", args->packets, "packets to send (default 100)")
      ->option_text("N")
      ->check(CLI::Range(1, 1000000));
  CLI::Option* payload =
      cmd->add_option("--payload", args->payloadFile,
                      "FIFO data file (one hex byte a line) to send in every packet "
                      "(default: the bytes 0, 1, 2, ...)")
          ->option_text("FILE");
  // --random stores its value in seed and cannot be combined with --payload.
  cmd->add_option("--random", args->seed, "new random bytes every packet, from SEED")
      ->option_text("SEED")
      ->excludes(payload);
  cmd->add_flag("--json", args->json, "print the results as one JSON object");
  cmd->add_option("--csv", args->csv,
                  "write one line a packet to FILE: index,result,bit_errors,rssi,ms")
      ->option_text("FILE");
  // cmd is captured so that the callback can count --random when the command runs.
  cmd->callback([&ctx, args, cmd] {
    args->random = cmd->count("--random") > 0;
    Run(ctx, *args);
  });
}

}  // namespace rfreg::cli
