// SPDX-License-Identifier: GPL-3.0-or-later
// What the network link needs of the operating system, in one place: libgensio's
// OS functions, SIGPIPE kept away while the library runs, and the system resolver.
// gensio_os.cpp holds every system call of the network link.
#pragma once

#include <functional>
#include <string>

#include "link/host_lookup.h"

struct gensio_iod;
struct gensio_os_funcs;

namespace rfreg {

// OS functions (and so a selector) of one link, which acknowledge every socket
// read at once; nullptr when they cannot be made. Free with gensio_os_funcs_free.
gensio_os_funcs* NewLinkOsFuncs();
// Frees what NewLinkOsFuncs made.
void FreeLinkOsFuncs(gensio_os_funcs* os);
// The descriptor the library last began to watch through `os` (the connection's
// socket once it is open); -1 before. Lets an outside event loop wait on it.
int WatchedDescriptor(gensio_os_funcs* os);

// A pipe that the link's OS functions watch, so that another thread can end the
// link's wait: the library's own wake-up across threads needs a signal, which a
// program that embeds the link (the Python module) must not take. Use on the
// link's thread, except Break.
class WaitBreaker {
 public:
  // `broken` runs within the link's wait (or its next one) once Break was called.
  WaitBreaker(gensio_os_funcs* os, std::function<void()> broken);
  ~WaitBreaker();
  WaitBreaker(const WaitBreaker&) = delete;
  WaitBreaker& operator=(const WaitBreaker&) = delete;

  // False when the pipe could not be made or watched (and on Windows): then only
  // the waits' own deadlines end them.
  bool Ready() const { return iod_ != nullptr; }
  // Safe on any thread, any number of times.
  void Break();

 private:
  static void OnReadable(gensio_iod* iod, void* data);

  gensio_os_funcs* os_;
  std::function<void()> broken_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  gensio_iod* iod_ = nullptr;
};

// The library writes to its sockets with plain send(), so a peer that went away
// would raise SIGPIPE and end the program. While one of these lives, the signal
// is blocked on this thread, and one raised meanwhile is taken away unseen; the
// write then fails with an error like any other. Windows has no such signal.
class SigPipeBlock {
 public:
  SigPipeBlock();
  ~SigPipeBlock();
  SigPipeBlock(const SigPipeBlock&) = delete;
  SigPipeBlock& operator=(const SigPipeBlock&) = delete;

 private:
  bool wasBlocked_ = false;  // by whoever runs this thread: left to them
};

// The system resolver's numeric addresses of `host`, waiting as long as it takes.
HostLookup ResolveHost(const std::string& host);

}  // namespace rfreg
