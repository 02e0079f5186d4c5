// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"

#include <algorithm>
#include <chrono>

#include "cli/board_qt.h"
#include "cli/interrupt.h"
#include "files/durable_replace.h"
#include "files/system_text.h"
#include "link/open_link.h"
#include "link/ports.h"
#include "link/sim_link.h"
#include "trace/trace_line.h"

namespace rfreg::cli {
namespace {

// The host's side of the wire in the simulator's trace format: '>' for a frame written,
// '<' for a reply taken, and bytes that were no reply marked as discarded.
std::string HostTraceLine(std::chrono::nanoseconds sinceStart, TraceDirection d,
                          const Bytes& bytes) {
  const char direction = d == TraceDirection::Sent ? '>' : '<';
  return trace::TraceLine(sinceStart, direction, bytes.data(), bytes.size(),
                          d == TraceDirection::Discarded ? "(discarded)" : "");
}

}  // namespace

MsgResult CliHost::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                              MsgButtons buttons) {
  messages_ << text << "\n";
  return QuietHost::MessageBox(text, title, icon, buttons);
}

BoardSession::BoardSession(const BoardArgs& args, std::ostream& messages)
    : args_(args), messages_(messages), host_(messages), ops_(settings_.panel(), host_) {
  ops_.protocol().SetStopRequest([] { return InterruptSignal() != 0; });
}

bool BoardSession::Prepare(Context& ctx) {
  std::string error;
  if (!LoadSettings(settings_, args_.config, &error)) {
    Fail(ctx, error);
    return false;
  }
  if (!args_.trace.empty()) {
    // The trace grows while the board talks, so it is not replaced whole, but a planted
    // link is refused all the same.
    const std::string foreign = ForeignLinkOnTheWay(args_.trace);
    if (!foreign.empty()) {
      Fail(ctx, "cannot write the trace file " + args_.trace + ": " + ForeignLinkText(foreign));
      return false;
    }
    trace_.open(args_.trace, std::ios::binary | std::ios::trunc);
    if (!trace_) {
      Fail(ctx, "cannot write the trace file " + args_.trace);
      return false;
    }
    const auto start = std::chrono::steady_clock::now();
    ops_.protocol().SetTrace([this, start](TraceDirection d, const Bytes& bytes) {
      trace_ << HostTraceLine(std::chrono::steady_clock::now() - start, d, bytes);
      trace_.flush();
    });
  }
  return true;
}

bool BoardSession::Scan() {
  std::vector<std::string> ports = args_.ports;
  if (args_.sim) {
    board_ = std::make_unique<sim::Board>();
    ports.push_back(kSimPortName);
  }
  if (ports.empty()) {
    EnsureQtApplication();
    ports = PortNames(ListPorts(PortRequest{}));
  }
  // The application object belongs to this thread, and the scan opens network ports
  // on threads of its own: it is made here, before them.
  if (std::any_of(ports.begin(), ports.end(),
                  [this](const std::string& name) { return !board_ || name != kSimPortName; })) {
    EnsureQtApplication();
  }
  ops_.AutoScan(ports, [this](const std::string& name) -> std::unique_ptr<SerialLink> {
    if (board_ && name == kSimPortName) {
      auto link = std::make_unique<SimLink>(*board_);
      if (!link->Open(name)) return nullptr;
      return link;
    }
    // Told on the scanning thread: a network port's open keeps what it says for it.
    return OpenLink(name,
                    [this](const std::string& why) { messages_ << "rfreg-cli: " << why << "\n"; });
  });
  return ops_.link().DeviceFound;
}

void BoardSession::Release() {
  ops_.protocol().SetLink(nullptr);
  if (ops_.link().port) ops_.link().port->Close();
  ops_.link().port.reset();
}

void BoardSession::Print(std::ostream& out) const {
  const std::string& log = settings_.panel().Log();
  out << log;
  if (!log.empty() && log.back() != '\n') out << "\n";
  out << "status: " << settings_.panel().Status() << "\n";
  out.flush();
}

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

}  // namespace rfreg::cli
