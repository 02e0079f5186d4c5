// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/autoscan.h"

#include <cctype>
#include <chrono>

#include "link/permission_hint.h"

namespace rfreg {
namespace {

struct Probe {
  int index;
  std::unique_ptr<SerialLink> link;
};

// Opens every candidate and sends $T on each, so that all boards answer during
// one shared wait. Ports this user may not open go to `denied`.
std::vector<Probe> OpenAndProbe(const std::vector<std::string>& ports, const LinkOpener& open,
                                BoardProtocol& protocol, std::vector<DeniedPort>& denied) {
  std::vector<Probe> probes;
  const Bytes frame = BoardProtocol::TestDeviceFrame();
  for (size_t i = 0; i < ports.size(); ++i) {
    protocol.ShowStatus("Sacn ComPort...");
    std::unique_ptr<SerialLink> link = open ? open(ports[i]) : nullptr;
    if (!link || !link->IsOpen()) {
      if (link && link->DeniedGroup()) denied.push_back({ports[i], *link->DeniedGroup()});
      continue;
    }
    link->FlushInput();
    if (!link->Write(frame)) {
      link->Close();
      continue;
    }
    protocol.TraceFrame(TraceDirection::Sent, frame);
    probes.push_back({static_cast<int>(i), std::move(link)});
  }
  return probes;
}

// The first probe, in list order, whose reply passes the TestDevice test. Waiting
// on the lowest port first is enough: the later ones have had the same time by
// the moment their turn comes.
Probe* FirstAnswering(std::vector<Probe>& probes, BoardProtocol& protocol) {
  const SteadyTime deadline = probes.front().link->Now() + BoardProtocol::kShortTimeout;
  for (Probe& probe : probes) {
    const size_t waiting =
        probe.link->WaitForBytes(BoardProtocol::kAckThreshold, deadline, protocol.GetPump());
    if (probe.link->HungUp() && waiting < BoardProtocol::kAckThreshold) continue;
    const Bytes reply = probe.link->ReadAll();
    if (!reply.empty()) protocol.TraceFrame(TraceDirection::Received, reply);
    if (protocol.IsAck(reply)) return &probe;
  }
  return nullptr;
}

}  // namespace

std::string PortValueText(const std::string& name) {
  if (name.size() < 4) return name;
  for (size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return name;
  }
  size_t pos = 3;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
  }
  while (pos + 1 < name.size() && name[pos] == '0') ++pos;
  return name.substr(pos);
}

ScanOutcome AutoScan(LinkState& state, const std::vector<std::string>& ports,
                     const LinkOpener& open, BoardProtocol& protocol) {
  protocol.SetLink(nullptr);
  if (state.port) state.port->Close();
  state.port.reset();

  state.deniedPorts.clear();
  std::vector<Probe> probes = OpenAndProbe(ports, open, protocol, state.deniedPorts);
  Probe* found = probes.empty() ? nullptr : FirstAnswering(probes, protocol);
  for (Probe& probe : probes) {
    if (&probe != found) probe.link->Close();
  }

  if (found == nullptr) {
    state.DeviceFound = false;
    return ScanOutcome::NoDevice;
  }

  const std::string name = ports[static_cast<size_t>(found->index)];
  state.selectedPortIndex = found->index;
  state.port = std::move(found->link);
  protocol.SetLink(state.port.get());
  if (!protocol.SendDeviceID(1)) return ScanOutcome::SetIdFailed;
  state.CommPort_Value = PortValueText(name);
  state.DeviceFound = true;
  return ScanOutcome::Found;
}

}  // namespace rfreg
