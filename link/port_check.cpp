// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_check.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "link/network_port.h"
#include "link/permission_hint.h"

namespace rfreg {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

// $T out, '$', the acknowledge byte and the closing byte back.
constexpr size_t kExchangeBytes = 6;
// A round trip longer than this many wire times has a delay of its own on the way:
// ser2net's chardelay makes it about four; without it, it stays below two even on
// a busy machine.
constexpr double kSlowFactor = 3.0;
inline constexpr char kUdevRule[] = "60-rfreg-low-latency.rules";

// Formats with exactly `decimals` places after the point: Fixed(2.346, 2) gives "2.35" and
// Fixed(3, 2) gives "3.00".
std::string Fixed(double value, int decimals) {
  std::array<char, 32> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                    decimals)
          .ptr;
  return std::string(text.data(), end);
}

// A network name has no device to look up under sysRoot, so only kind is set and PortCheckText
// prints just "kind: network".
PortIdentity IdentityOf(const std::string& name, const std::filesystem::path& sysRoot) {
  if (!IsNetworkPortName(name)) return IdentifyPort(name, sysRoot);
  PortIdentity network;
  network.kind = "network";
  return network;
}

// Times up to kRoundTrips TestDevice exchanges on the link's own clock and stops at the first
// failure; only a full set of successes fills rttMs, latencyMs and fasterThanWire.
void MeasureRoundTrip(SerialLink& link, BoardProtocol& protocol, PortCheck& check) {
  std::vector<double> times;
  for (int i = 0; i < kRoundTrips; ++i) {
    const SteadyTime start = link.Now();
    if (!protocol.TestDevice()) break;
    times.push_back(Ms(link.Now() - start).count());
  }
  if (times.empty()) {
    check.advice.push_back("No board answered $T on " + check.port + ".");
    return;
  }
  if (times.size() < static_cast<size_t>(kRoundTrips)) {
    check.advice.push_back("The board on " + check.port + " answered " +
                           std::to_string(times.size()) + " $T exchanges, then failed one: " +
                           "the line loses or garbles replies.");
    return;
  }
  std::sort(times.begin(), times.end());
  // This is reached only with all 20 times, so the median is the mean of sorted indices 9 and 10;
  // for example, 2.0 and 2.2 ms give 2.1 ms.
  check.rttMs = (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  // Timing holds what the line showed since the protocol's SetLink, which CheckPort calls just
  // before; without a shortest reply, latencyMs stays empty.
  const ReplyTiming& timing = protocol.Timing();
  if (timing.Shortest()) check.latencyMs = Ms(*timing.Shortest()).count();
  check.fasterThanWire = timing.FasterThanWire();
}

// "16 ms", or "was 16 ms, set to 1 ms" when the request changed it.
std::string TimerText(const LatencySetting& l) {
  if (!l.timerMs) return "none";
  std::string text = std::to_string(*l.timerMs) + " ms";
  // The change is shown only when an earlier value is known and differs: a timer that was 16 and
  // is now 1 reads "was 16 ms, set to 1 ms".
  if (l.timerWasMs && *l.timerWasMs != *l.timerMs)
    text = "was " + std::to_string(*l.timerWasMs) + " ms, set to " + text;
  if (!l.timerChangeable) text += " (rfreg may not change it)";
  return text;
}

// Each line of advice pushed here makes Ok() false; advice from MeasureRoundTrip is already in the
// list ahead of it.
void Advise(PortCheck& check) {
  const std::string& tty = check.identity.tty;
  // The echo command names the timer file under the real /sys rather than sysRoot, because the
  // user runs it on this machine.
  if (check.latency && check.latency->timerMs && *check.latency->timerMs > kLowLatencyTimerMs) {
    const std::string ms = std::to_string(*check.latency->timerMs);
    check.advice.push_back("The latency timer of " + check.port + " is " + ms +
                           " ms: the adapter holds each reply up to " + ms +
                           " ms. Set it to 1 ms with: echo 1 | sudo tee " +
                           LatencyTimerFile(tty, "/sys").string() +
                           " (until the adapter is unplugged), or for good with the udev rule " +
                           kUdevRule + " (see the README).");
  }
  // Applies only when a round trip was measured: with wireMs 1.0, a 3.5 ms median draws the
  // chardelay advice and a 2.9 ms median does not.
  if (check.identity.kind == "network" && check.rttMs && *check.rttMs > kSlowFactor * check.wireMs) {
    check.advice.push_back("A round trip to " + check.port + " takes " + Fixed(*check.rttMs, 2) +
                           " ms for " + Fixed(check.wireMs, 2) +
                           " ms on the wire: if ser2net serves this port, set chardelay: false "
                           "in the options of its connection.");
  }
}

}  // namespace

// The round trip is measured only on an open link, but Advise always runs, so the timer advice can
// appear even without a board.
PortCheck CheckOpenPort(SerialLink& link, BoardProtocol& protocol,
                        const std::filesystem::path& sysRoot) {
  PortCheck check;
  check.port = link.Name();
  check.identity = IdentityOf(check.port, sysRoot);
  check.opened = link.IsOpen();
  check.latency = link.Latency();
  check.wireMs = Ms(kByteTime * kExchangeBytes).count();
  if (check.opened) MeasureRoundTrip(link, protocol, check);
  Advise(check);
  return check;
}

// Opens and measures nothing: permitted is false, and the advice is the permission hint for this
// one port, so Ok() is false.
PortCheck CheckDeniedPort(const DeniedPort& port, const std::filesystem::path& sysRoot) {
  PortCheck check;
  check.port = port.name;
  check.identity = IdentifyPort(port.name, sysRoot);
  check.permitted = false;
  check.wireMs = Ms(kByteTime * kExchangeBytes).count();
  check.advice.push_back(PermissionHint({port}));
  return check;
}

PortCheck CheckPort(const std::string& name, const LinkOpener& open,
                    const BoardProtocol::Pump& pump, const std::filesystem::path& sysRoot) {
  std::unique_ptr<SerialLink> link = open ? open(name) : nullptr;
  // A closed link that reports the group denying it becomes the permission check instead of the
  // plain cannot-open advice; a missing opener or link takes the cannot-open path.
  if (link && !link->IsOpen() && link->DeniedGroup()) {
    return CheckDeniedPort({name, *link->DeniedGroup()}, sysRoot);
  }
  if (!link || !link->IsOpen()) {
    PortCheck check;
    check.port = name;
    check.identity = IdentityOf(name, sysRoot);
    check.wireMs = Ms(kByteTime * kExchangeBytes).count();
    check.advice.push_back(name + " cannot be opened.");
    return check;
  }
  // The zeroed register buffer and the protocol exist only for this check, and the caller's pump
  // serves user events during its waits.
  std::array<uint8_t, BoardProtocol::kByteRegsSize> byteRegs{};
  BoardProtocol protocol(byteRegs);
  protocol.SetPump(pump);
  protocol.SetLink(link.get());
  PortCheck check = CheckOpenPort(*link, protocol, sysRoot);
  // The protocol lets go of the link before Close; the link itself is destroyed on return.
  protocol.SetLink(nullptr);
  link->Close();
  return check;
}

std::string PortCheckText(const PortCheck& check) {
  const PortIdentity& id = check.identity;
  std::string text = check.port + "\n";
  std::string what = "  kind: " + id.kind;
  // The driver, USB ids and description are added only when known.
  if (!id.driver.empty()) what += ", driver " + id.driver;
  if (!id.vendor.empty()) what += ", USB " + id.vendor + ":" + id.product;
  if (!id.description.empty()) what += " (" + id.description + ")";
  text += what + "\n";
  text += std::string("  permission: ") + (check.permitted ? "ok" : "denied") + "\n";
  if (check.latency) {
    const LatencySetting& l = *check.latency;
    text += "  latency timer: " + TimerText(l) + "\n";
    text += "  low latency: " +
            (l.lowLatency ? std::string(*l.lowLatency ? "on" : "off") +
                                (l.lowLatencyChangeable ? "" : " (rfreg may not change it)")
                          : std::string("not supported by the driver")) +
            "\n";
  }
  if (check.rttMs) {
    text += "  round trip: " + Fixed(*check.rttMs, 2) + " ms, median of " +
            std::to_string(kRoundTrips) + " $T exchanges (wire time " + Fixed(check.wireMs, 2) +
            " ms)\n";
  }
  // The line kind and the reply latency appear only when the protocol saw a shortest reply.
  if (check.latencyMs) {
    text += std::string("  line: ") +
            (check.fasterThanWire ? "answers faster than the wire (no UART in the path)"
                                  : "57600 baud (no reply sooner than the wire allows)") +
            "\n";
    text += "  reply latency: " + Fixed(*check.latencyMs, 2) +
            " ms to the first byte, the shortest of the $T exchanges\n";
  }
  for (const std::string& advice : check.advice) {
    std::string lines = advice;
    // Indents each later line of a multi-line advice, such as the permission hint; the search
    // resumes at at + 5, past the five inserted characters, so a replaced break is not found
    // again.
    for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 5))
      lines.replace(at, 1, "\n    ");
    text += "  advice: " + lines + "\n";
  }
  if (check.Ok()) text += "  ok\n";
  return text;
}

}  // namespace rfreg
