// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a port by its name, on whichever link serves that kind of name.
#pragma once

#include <memory>
#include <string>

#include "link/gensio_link.h"
#include "link/serial_link.h"

namespace rfreg {

// tcp://HOST:PORT and rfc2217://HOST:PORT open a network link (GensioLink), which
// tells `onError` why it could not connect or why its connection ended; every
// other name opens a local serial port (QtSerialLink). nullptr when the port
// cannot be opened. With `onError` bound, fits LinkOpener.
std::unique_ptr<SerialLink> OpenLink(const std::string& name, const LinkErrorSink& onError = {});

}  // namespace rfreg
