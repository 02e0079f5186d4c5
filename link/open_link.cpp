// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/open_link.h"

#include "link/event_loop_wait.h"
#include "link/network_port.h"
#include "link/qt_serial_link.h"

namespace rfreg {

std::unique_ptr<SerialLink> OpenLink(const std::string& name, const LinkErrorSink& onError) {
  // Any name that IsNetworkPortName rejects opens through OpenQtSerialLink, and onError is not
  // passed on to it.
  if (!IsNetworkPortName(name)) return OpenQtSerialLink(name);
  auto link = std::make_unique<GensioLink>(onError);
  // The wait is set before Open so that it is in place when Open runs; if Open fails, the link is
  // destroyed and nullptr is returned.
  link->SetEventLoopWait(ApplicationEventLoopWait());
  if (!link->Open(name)) return nullptr;
  return link;
}

}  // namespace rfreg
