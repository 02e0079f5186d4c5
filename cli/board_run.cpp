// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_run.h"

#include <iostream>

#include "cli/board_each.h"
#include "cli/board_session.h"
#include "cli/interrupt.h"
#include "link/ports.h"

namespace rfreg::cli {

// withConfig adds the settings-file option only for commands that read settings.
void AddBoardOptions(CLI::App& command, BoardArgs& args, bool withConfig) {
  // The transform runs at parse time, so args.ports already holds the resolved names, such as
  // /dev/ttyUSB0 for ttyUSB0.
  command
      .add_option("--port", args.ports,
                  "serial port or simulator link to find the board on, or a port served over "
                  "the network (tcp://HOST:PORT, rfc2217://HOST:PORT); repeatable; without "
                  "--port and --sim the system's ports are scanned; a bare name is a device "
                  "(ttyUSB0 is /dev/ttyUSB0), a file is named as a path (./board)")
      ->transform([](const std::string& name) { return ResolvePortName(name); });
  command.add_flag("--sim", args.sim, "use an in-process simulated board");
  command.add_option("--trace", args.trace,
                     "write every frame sent and reply read to FILE, and bytes discarded "
                     "as no reply marked (discarded) (with --each: FILE.1, FILE.2, ... in the "
                     "order of the boards)");
  command.add_flag("--each", args.each,
                   "run on every board named with --port (and the simulated one with --sim) "
                   "at the same time, and print one line per board: port, ok or failed, status");
  command.add_flag("--json", args.json, "print one JSON object per board instead");
  if (withConfig) AddConfigOption(command, args.config);
}

// prepare runs before the scan, so a bad value or file ends with exit code 2 before any board is
// searched for.
void RunBoardCommand(Context& ctx, const BoardArgs& args, const Prepare& prepare,
                     const Operation& operation, const Report& report) {
  // Interrupts are caught before any port is used, so NoteInterrupt can report a signal at the
  // end.
  CatchInterrupts();
  if (args.each) {
    RunOnEachBoard(ctx, args, prepare, operation, report);
    return;
  }
  BoardSession run(args, std::cerr);
  if (!run.Prepare(ctx)) return;
  if (prepare && !prepare(run.ops())) {
    ctx.exitCode = 2;
    return;
  }
  const bool found = run.Scan();
  if (found) operation(run.ops());
  // A board that was not found gives 1; otherwise the code follows the operation's last result.
  ctx.exitCode = found ? ExitCode(run.ops().LastResult()) : 1;
  // The output takes one of three forms: the operation's own printing, one JSON object, or the
  // session's plain text.
  if (args.ownOutput) {
    // The operation printed its results; a board that was not found is said on stderr.
    if (!found) std::cerr << "status: " << run.ops().panel().Status() << "\n";
  } else if (args.json) {
    PrintBoardObject(std::cout, SessionOutcome(run, found, report), args.reportBeside);
  } else {
    run.Print(std::cout);
  }
  // NotAvailable means the row shows "----"; the note goes to stderr beside the normal output.
  if (found && run.ops().LastResult() == OpResult::NotAvailable) {
    std::cerr << "rfreg-cli: there is nothing to do on that row (\"----\")\n";
  }
  NoteInterrupt(ctx);
}

void NoteInterrupt(Context& ctx) {
  const int signal = InterruptSignal();
  if (signal == 0) return;
  std::cerr << "rfreg-cli: interrupted\n";
  // The shell convention is 128 plus the signal number, so SIGINT (2) gives 130.
  ctx.exitCode = 128 + signal;
}

// With --each the scan goes through RunOnEachBoard with no operation, so each board's code is 0
// when found and 1 when not.
void RunScan(Context& ctx, const BoardArgs& args) {
  CatchInterrupts();
  if (args.each) {
    RunOnEachBoard(ctx, args, nullptr, nullptr, nullptr);
    return;
  }
  BoardSession run(args, std::cerr);
  if (!run.Prepare(ctx)) return;
  const bool found = run.Scan();
  ctx.exitCode = found ? 0 : 1;
  if (args.json) {
    PrintBoardObject(std::cout, SessionOutcome(run, found, nullptr));
    return;
  }
  std::cout << "status: " << run.ops().panel().Status() << "\n";
  if (found) {
    // The name of the link the scan settled on, which can differ from a name given with --port.
    std::cout << "port: " << run.ops().protocol().Link()->Name() << "\n";
  }
  NoteInterrupt(ctx);
}

}  // namespace rfreg::cli
