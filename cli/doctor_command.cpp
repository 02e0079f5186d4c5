// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli doctor: the port check, for a person or (--json) for a script.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/board_qt.h"
#include "cli/subcommands.h"
#include "document/document.h"
#include "link/open_link.h"
#include "link/ports.h"
#include "ops/operations.h"

namespace rfreg::cli {
namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

// Milliseconds to the microsecond: finer says nothing about a serial line.
double RoundedMs(double ms) {
  return static_cast<double>(static_cast<long long>(ms * 1000 + 0.5)) / 1000;
}

// Every key is written for each port. What was not measured or is not known becomes null instead
// of being left out, so scripts can rely on the keys.
Json CheckJson(const PortCheck& check) {
  const PortIdentity& id = check.identity;
  Json object;
  object["port"] = check.port;
  object["kind"] = id.kind;
  object["driver"] = TextOrNull(id.driver);
  object["vendor"] = TextOrNull(id.vendor);
  object["product"] = TextOrNull(id.product);
  object["permission"] = check.permitted ? "ok" : "denied";
  object["latency_timer_ms"] =
      check.latency && check.latency->timerMs ? Json(*check.latency->timerMs) : Json(nullptr);
  object["latency_timer_was_ms"] = check.latency && check.latency->timerWasMs
                                       ? Json(*check.latency->timerWasMs)
                                       : Json(nullptr);
  object["low_latency"] =
      check.latency && check.latency->lowLatency ? Json(*check.latency->lowLatency) : Json(nullptr);
  object["rtt_ms"] = check.rttMs ? Json(RoundedMs(*check.rttMs)) : Json(nullptr);
  object["wire_ms"] = RoundedMs(check.wireMs);
  object["latency_ms"] = check.latencyMs ? Json(RoundedMs(*check.latencyMs)) : Json(nullptr);
  // Null when no latency was measured; otherwise one of two fixed texts, chosen by fasterThanWire.
  object["line"] = !check.latencyMs        ? Json(nullptr)
                   : check.fasterThanWire ? Json("faster than the wire")
                                          : Json("57600 baud");
  object["advice"] = check.advice;
  object["ok"] = check.Ok();
  return object;
}

struct DoctorArgs {
  std::vector<std::string> ports;
  bool json = false;
};

void RunDoctor(Context& ctx, const DoctorArgs& args) {
  // The Qt application is made first on this thread, before any scan or port open.
  EnsureQtApplication();
  Document settings;
  QuietHost host;
  // A fresh settings document and a quiet host serve only to run the scan and the checks; neither
  // is printed.
  Operations ops(settings.panel(), host);
  const LinkOpener open = [](const std::string& name) {
    // The reason a port could not be opened goes to stderr, so stdout holds only the results.
    return OpenLink(name, [](const std::string& why) { std::cerr << "rfreg-cli: " << why << "\n"; });
  };
  // Without --port the system's ports are scanned first, and CheckPorts is then given the empty
  // list.
  if (args.ports.empty()) ops.AutoScan(PortNames(ListPorts(PortRequest{})), open);
  const std::vector<PortCheck> checks = ops.CheckPorts(args.ports, open);
  // No check at all means there is no port to report on, so the command exits 1 with a hint.
  if (checks.empty()) {
    std::cerr << "rfreg-cli: No Device Detected; name the port to check with --port\n";
    ctx.exitCode = 1;
    return;
  }
  for (const PortCheck& check : checks) {
    if (args.json) {
      // The replace handler writes U+FFFD for invalid UTF-8, for example in a vendor name, where
      // dump would otherwise throw.
      std::cout << CheckJson(check).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
      std::cout << PortCheckText(check);
    }
    // Every port is still printed, and any port that is not Ok makes the exit code 1.
    if (!check.Ok()) ctx.exitCode = 1;
  }
}

}  // namespace

void AddDoctorCommand(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<DoctorArgs>();
  CLI::App* doctor = app.add_subcommand(
      "doctor",
      "Check serial ports: what each is, whether you may open it, its latency settings, a "
      "board's round trip against the wire time, and advice where time is lost; exit 1 when "
      "there is advice");
  doctor
      ->add_option("--port", args->ports,
                   "port to check (repeatable); without --port, the port where Auto Scan finds "
                   "the board")
      ->transform([](const std::string& name) { return ResolvePortName(name); });
  doctor->add_flag("--json", args->json, "print one JSON object per port instead");
  doctor->callback([&ctx, args] { RunDoctor(ctx, *args); });
}

}  // namespace rfreg::cli
