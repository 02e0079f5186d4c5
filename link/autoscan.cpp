// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/autoscan.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "link/network_port.h"
#include "link/open_abort.h"
#include "link/permission_hint.h"

namespace rfreg {
namespace {

// Scans that wait for their network ports sleep here until an open ends or
// WakeWaitingScans is called.
std::mutex gWaitMutex;
std::condition_variable gWake;

struct Probe {
  int index;
  std::unique_ptr<SerialLink> link;
};

// A port served over the network, opened on a thread of its own.
struct NetworkOpen {
  size_t index = 0;
  std::thread thread;
  bool done = false;  // guarded by gWaitMutex
  std::unique_ptr<SerialLink> link;
  std::vector<std::function<void()>> kept;
  std::exception_ptr error;
};

// Starts opening `name` on a thread; nullptr when no thread can be had, and the
// port is opened as a local one is.
std::unique_ptr<NetworkOpen> StartNetworkOpen(size_t index, const std::string& name,
                                              const LinkOpener& open, OpenAbort& abort) {
  auto pending = std::make_unique<NetworkOpen>();
  pending->index = index;
  NetworkOpen* p = pending.get();
  try {
    p->thread = std::thread([p, name, &open, &abort] {
      {
        OpenScope scope(abort);
        try {
          p->link = open(name);
        } catch (...) {
          p->error = std::current_exception();
        }
        p->kept = scope.TakeKept();
      }
      {
        const std::lock_guard<std::mutex> lock(gWaitMutex);
        p->done = true;
      }
      gWake.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return pending;
}

// Sleeps until every network open has ended. A stop request gives them up (they then
// end at once); true when it did.
bool AwaitNetworkOpens(std::vector<std::unique_ptr<NetworkOpen>>& opens,
                       const BoardProtocol& protocol, OpenAbort& abort) {
  const auto allDone = [&opens] {
    return std::all_of(opens.begin(), opens.end(),
                       [](const std::unique_ptr<NetworkOpen>& o) { return o->done; });
  };
  {
    std::unique_lock<std::mutex> lock(gWaitMutex);
    while (!allDone()) {
      if (!abort.Requested() && protocol.StopRequested()) {
        lock.unlock();
        abort.Request();
        lock.lock();
        continue;
      }
      gWake.wait(lock);
    }
  }
  for (const std::unique_ptr<NetworkOpen>& o : opens) o->thread.join();
  return abort.Requested();
}

// Opens every candidate: the ports served over the network all at once on threads
// of their own (one can take seconds to connect), the others here one after another
// meanwhile (a local port belongs to the thread that opens it). What the network
// opens had to say is told here afterwards, in list order. False when the user
// stopped the scan meanwhile.
bool OpenAll(const std::vector<std::string>& ports, const LinkOpener& open, BoardProtocol& protocol,
             std::vector<std::unique_ptr<SerialLink>>& links) {
  links.resize(ports.size());
  OpenAbort abort;
  std::vector<std::unique_ptr<NetworkOpen>> network;
  std::vector<bool> started(ports.size(), false);
  std::exception_ptr error;
  try {
    for (size_t i = 0; i < ports.size() && open; ++i) {
      if (!IsNetworkPortName(ports[i])) continue;
      if (auto pending = StartNetworkOpen(i, ports[i], open, abort)) {
        network.push_back(std::move(pending));
        started[i] = true;
      }
    }
    for (size_t i = 0; i < ports.size(); ++i) {
      protocol.ShowStatus("Sacn ComPort...");
      if (!started[i] && open) links[i] = open(ports[i]);
    }
  } catch (...) {
    // The threads use `open` and `abort`: they end before these go.
    error = std::current_exception();
    abort.Request();
  }
  const bool stopped = AwaitNetworkOpens(network, protocol, abort);
  for (const std::unique_ptr<NetworkOpen>& o : network) {
    for (const std::function<void()>& tell : o->kept) tell();
    links[o->index] = std::move(o->link);
    if (!error) error = o->error;
  }
  if (error) std::rethrow_exception(error);
  return !stopped;
}

// Sends $T on every port that opened, so that all boards answer during one shared
// wait. Ports this user may not open go to `denied`.
std::vector<Probe> SendProbes(const std::vector<std::string>& ports,
                              std::vector<std::unique_ptr<SerialLink>>& links,
                              BoardProtocol& protocol, std::vector<DeniedPort>& denied) {
  std::vector<Probe> probes;
  const Bytes frame = BoardProtocol::TestDeviceFrame();
  for (size_t i = 0; i < ports.size(); ++i) {
    std::unique_ptr<SerialLink>& link = links[i];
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

void WakeWaitingScans() {
  { const std::lock_guard<std::mutex> lock(gWaitMutex); }
  gWake.notify_all();
}

ScanOutcome AutoScan(LinkState& state, const std::vector<std::string>& ports,
                     const LinkOpener& open, BoardProtocol& protocol) {
  protocol.SetLink(nullptr);
  if (state.port) state.port->Close();
  state.port.reset();

  state.deniedPorts.clear();
  std::vector<std::unique_ptr<SerialLink>> links;
  std::vector<Probe> probes;
  if (OpenAll(ports, open, protocol, links) && !protocol.StopRequested()) {
    probes = SendProbes(ports, links, protocol, state.deniedPorts);
  }
  for (std::unique_ptr<SerialLink>& link : links) {
    if (link) link->Close();
  }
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
