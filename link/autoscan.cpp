#include "link/autoscan.h"

#include <cctype>
#include <chrono>

namespace rfreg {
namespace {

constexpr const char* kScanTitle = "Auto Scan Device ...";

struct Probe {
  int index;
  std::unique_ptr<SerialLink> link;
};

// Opens every candidate and sends $T on each, so that all boards answer during
// one shared wait.
std::vector<Probe> OpenAndProbe(const std::vector<std::string>& ports, const LinkOpener& open,
                                BoardProtocol& protocol) {
  std::vector<Probe> probes;
  const Bytes frame = BoardProtocol::TestDeviceFrame();
  for (size_t i = 0; i < ports.size(); ++i) {
    protocol.ShowStatus("Sacn ComPort...");
    std::unique_ptr<SerialLink> link = open ? open(ports[i]) : nullptr;
    if (!link || !link->IsOpen()) continue;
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
  const SteadyTime deadline = std::chrono::steady_clock::now() + BoardProtocol::kShortTimeout;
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

std::string DetectedText(const std::string& name) {
  const std::string value = PortValueText(name);
  return value == name ? "Device Detected on " + name : "Device Detected on COM" + value;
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
                     const LinkOpener& open, BoardProtocol& protocol, Host& host) {
  protocol.SetLink(nullptr);
  if (state.port) state.port->Close();
  state.port.reset();

  std::vector<Probe> probes = OpenAndProbe(ports, open, protocol);
  Probe* found = probes.empty() ? nullptr : FirstAnswering(probes, protocol);
  for (Probe& probe : probes) {
    if (&probe != found) probe.link->Close();
  }

  if (found == nullptr) {
    host.MessageBox("No Device Detected!!", kScanTitle, MsgIcon::Critical, MsgButtons::Ok);
    protocol.ShowStatus("No Device Detected");
    state.DeviceFound = false;
    return ScanOutcome::NoDevice;
  }

  const std::string name = ports[static_cast<size_t>(found->index)];
  state.selectedPortIndex = found->index;
  state.port = std::move(found->link);
  protocol.SetLink(state.port.get());
  if (!protocol.SendDeviceID(1)) {
    // The port stays open and the flag keeps its value.
    protocol.ShowStatus("Set Device ID Fail");
    return ScanOutcome::SetIdFailed;
  }
  state.CommPort_Value = PortValueText(name);
  protocol.ShowStatus("CommPort " + state.CommPort_Value);
  host.MessageBox(DetectedText(name), kScanTitle, MsgIcon::Information, MsgButtons::Ok);
  protocol.ShowStatus("CommPort " + state.CommPort_Value);
  state.DeviceFound = true;
  return ScanOutcome::Found;
}

void show_message(Host& host) {
  host.MessageBox("Invalid COMPort! Aborting...", "COMPort Error", MsgIcon::None, MsgButtons::Ok);
}

bool DeviceGuard(const LinkState& state, Host& host) {
  if (state.DeviceFound) return true;
  show_message(host);
  return false;
}

}  // namespace rfreg
