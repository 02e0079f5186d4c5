#include "cli/board_run.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/board_qt.h"
#include "cli/settings_io.h"
#include "link/open_link.h"
#include "link/ports.h"
#include "link/sim_link.h"
#include "model/text.h"
#include "sim/board.h"

namespace rfreg::cli {
namespace {

// Message boxes of a program without a window: their text on stderr, the default
// answer taken.
class CliHost : public QuietHost {
 public:
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    std::cerr << text << "\n";
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
};

std::string Escaped(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (b >= 0x21 && b <= 0x7E) {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

// Everything one command needs, alive for its run.
class BoardRun {
 public:
  explicit BoardRun(const BoardArgs& args) : args_(args), ops_(settings_.panel, host_) {}

  // Settings and trace; false (exit code 2 set) on a file error.
  bool Prepare(Context& ctx) {
    std::string error;
    if (!LoadSettings(settings_, args_.config, &error)) {
      Fail(ctx, error);
      return false;
    }
    if (!args_.trace.empty()) {
      trace_.open(args_.trace, std::ios::binary | std::ios::trunc);
      if (!trace_) {
        Fail(ctx, "cannot write the trace file " + args_.trace);
        return false;
      }
      const auto start = std::chrono::steady_clock::now();
      ops_.protocol().SetTrace([this, start](TraceDirection d, const Bytes& bytes) {
        const std::chrono::duration<double, std::milli> t =
            std::chrono::steady_clock::now() - start;
        trace_ << FixedText(t.count(), 3) << (d == TraceDirection::Sent ? " > " : " < ")
               << Escaped(bytes) << "\n";
        trace_.flush();
      });
    }
    return true;
  }

  // Auto Scan over the named ports (and the simulated board); true when one answered.
  bool Scan() {
    std::vector<std::string> ports = args_.ports;
    if (args_.sim) {
      board_ = std::make_unique<sim::Board>();
      ports.push_back(kSimPortName);
    }
    if (ports.empty()) {
      EnsureQtApplication();
      ports = PortNames(ListPorts(PortRequest{}));
    }
    ops_.AutoScan(ports, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      if (board_ && name == kSimPortName) {
        auto link = std::make_unique<SimLink>(*board_);
        if (!link->Open(name)) return nullptr;
        return link;
      }
      EnsureQtApplication();
      return OpenLink(name,
                      [](const std::string& why) { std::cerr << "rfreg-cli: " << why << "\n"; });
    });
    return ops_.link().DeviceFound;
  }

  void PrintStatus(std::ostream& out) const {
    out << "status: " << settings_.panel.Status() << "\n";
  }

  void Print() const {
    const std::string& log = settings_.panel.Log();
    std::cout << log;
    if (!log.empty() && log.back() != '\n') std::cout << "\n";
    std::cout << "status: " << settings_.panel.Status() << "\n";
    std::cout.flush();
  }

  Operations& ops() { return ops_; }

 private:
  // In the order of their lifetimes: the simulated board and the trace file outlive
  // the operations, whose link and protocol refer to them.
  const BoardArgs& args_;
  std::unique_ptr<sim::Board> board_;
  std::ofstream trace_;
  Settings settings_;
  CliHost host_;
  Operations ops_;
};

int ExitCode(OpResult result) {
  switch (result) {
    case OpResult::Ok:
      return 0;
    case OpResult::NotAvailable:
    case OpResult::FileError:
      return 2;
    case OpResult::Failed:
    case OpResult::NoBoard:
    case OpResult::Refused:
    case OpResult::Cancelled:
      break;
  }
  return 1;
}

}  // namespace

void AddBoardOptions(CLI::App& command, BoardArgs& args, bool withConfig) {
  command
      .add_option("--port", args.ports,
                  "serial port or simulator link to find the board on, or a port served over "
                  "the network (tcp://HOST:PORT, rfc2217://HOST:PORT); repeatable; without "
                  "--port and --sim the system's ports are scanned; a name that exists in the "
                  "working folder is that file, else a device (ttyUSB0)")
      ->transform([](const std::string& name) { return ResolvePortName(name); });
  command.add_flag("--sim", args.sim, "use an in-process simulated board");
  command.add_option("--trace", args.trace, "write every frame sent and reply read to FILE");
  if (withConfig) AddConfigOption(command, args.config);
}

void RunBoardCommand(Context& ctx, const BoardArgs& args, const Prepare& prepare,
                     const Operation& operation) {
  BoardRun run(args);
  if (!run.Prepare(ctx)) return;
  if (prepare && !prepare(run.ops())) {
    ctx.exitCode = 2;
    return;
  }
  if (!run.Scan()) {
    if (args.ownOutput) {
      run.PrintStatus(std::cerr);
    } else {
      run.Print();
    }
    ctx.exitCode = 1;
    return;
  }
  operation(run.ops());
  if (!args.ownOutput) run.Print();
  ctx.exitCode = ExitCode(run.ops().LastResult());
  if (run.ops().LastResult() == OpResult::NotAvailable) {
    std::cerr << "rfreg-cli: there is nothing to do on that row (\"----\")\n";
  }
}

void RunScan(Context& ctx, const BoardArgs& args) {
  BoardRun run(args);
  if (!run.Prepare(ctx)) return;
  const bool found = run.Scan();
  std::cout << "status: " << run.ops().panel().Status() << "\n";
  if (found) {
    std::cout << "port: " << run.ops().protocol().Link()->Name() << "\n";
  }
  ctx.exitCode = found ? 0 : 1;
}

}  // namespace rfreg::cli
