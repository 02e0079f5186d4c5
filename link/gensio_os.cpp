// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/gensio_os.h"

#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/gensio_unix.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>

#include <mutex>

namespace rfreg {
namespace {

void IgnoreLog(gensio_os_funcs*, gensio_log_levels, const char*, va_list) {}

// ser2net sends with Nagle's algorithm on (unless its accepter says nodelay): when
// a reply leaves it in pieces, each waits for our acknowledgement of the one
// before, which Linux delays by 40 ms and more, and the command times out. So
// every read on the connection's socket is acknowledged at once. The library
// reads its sockets through the OS functions' read, which is wrapped here.
struct SocketRead {
  int (*read)(gensio_iod*, void*, gensiods, gensiods*) = nullptr;
  int (*fd)(gensio_iod*) = nullptr;
};
SocketRead gOriginalRead;

int ReadAndAcknowledge(gensio_iod* iod, void* buf, gensiods size, gensiods* count) {
  const int rv = gOriginalRead.read(iod, buf, size, count);
  const int quick = 1;
  setsockopt(gOriginalRead.fd(iod), IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
  return rv;
}

// The library keeps the first OS functions it is handed for its own global lock
// and calls through them for the rest of the process, and its one-time set-ups
// are not safe against a second thread that arrives meanwhile. So one set lives
// as long as the program and runs those set-ups before any link makes its own;
// freeing a link's set can then never pull them away from the other links.
bool LibraryReady() {
  static const bool ready = [] {
    gensio_os_funcs* keeper = nullptr;
    if (gensio_unix_funcs_alloc(nullptr, 0, &keeper) != 0) return false;
    gensio_os_funcs_set_vlog(keeper, IgnoreLog);
    // Building a connection (never opened) runs the library's set-ups: its lock,
    // the registered connection kinds and the defaults that a TCP connection reads.
    gensio* io = nullptr;
    if (str_to_gensio("tcp,127.0.0.1,1", keeper, nullptr, nullptr, &io) != 0) return false;
    gensio_free(io);
    return true;
  }();
  return ready;
}

}  // namespace

gensio_os_funcs* NewLinkOsFuncs() {
  if (!LibraryReady()) return nullptr;
  gensio_os_funcs* os = nullptr;
  // No wake-up signal: a link's OS functions are only ever used by one thread.
  if (gensio_unix_funcs_alloc(nullptr, 0, &os) != 0) return nullptr;
  gensio_os_funcs_set_vlog(os, IgnoreLog);
  static std::once_flag once;
  std::call_once(once, [os] { gOriginalRead = {os->read, os->iod_get_fd}; });
  os->read = ReadAndAcknowledge;
  return os;
}

SigPipeBlock::SigPipeBlock() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
}

SigPipeBlock::~SigPipeBlock() {
  // Blocked already: whoever blocked it deals with what is pending.
  if (sigismember(&saved_, SIGPIPE) == 1) return;
  // Unblocked before, so a pending one was raised while the library ran.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    sigtimedwait(&pipe_, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace rfreg
