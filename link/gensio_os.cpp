// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/gensio_os.h"

#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>

#include <algorithm>
#include <mutex>

#ifdef _WIN32
#include <gensio/gensio_win.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <gensio/gensio_unix.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace rfreg {
namespace {

void IgnoreLog(gensio_os_funcs*, gensio_log_levels, const char*, va_list) {}

int AllocOsFuncs(gensio_os_funcs** os) {
#ifdef _WIN32
  return gensio_win_funcs_alloc(os);
#else
  // No wake-up signal: a link's OS functions are only ever used by one thread.
  return gensio_unix_funcs_alloc(nullptr, 0, os);
#endif
}

#ifdef TCP_QUICKACK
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
#endif

// What a link's OS functions remember beside the library: the descriptor it watches.
struct LinkOsData {
  int watched = -1;
};

using SetFdHandlers = decltype(gensio_os_funcs::set_fd_handlers);
SetFdHandlers gOriginalSetFdHandlers = nullptr;
int (*gOriginalGetFd)(gensio_iod*) = nullptr;

int SetFdHandlersNoted(gensio_iod* iod, void* data, void (*read)(gensio_iod*, void*),
                       void (*write)(gensio_iod*, void*), void (*except)(gensio_iod*, void*),
                       void (*cleared)(gensio_iod*, void*)) {
  const int rv = gOriginalSetFdHandlers(iod, data, read, write, except, cleared);
  if (rv == 0) static_cast<LinkOsData*>(iod->f->other_data)->watched = gOriginalGetFd(iod);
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
    if (AllocOsFuncs(&keeper) != 0) return false;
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
  if (AllocOsFuncs(&os) != 0) return nullptr;
  gensio_os_funcs_set_vlog(os, IgnoreLog);
  static std::once_flag once;
  std::call_once(once, [os] {
    gOriginalSetFdHandlers = os->set_fd_handlers;
    gOriginalGetFd = os->iod_get_fd;
#ifdef TCP_QUICKACK
    gOriginalRead = {os->read, os->iod_get_fd};
#endif
  });
  os->other_data = new LinkOsData;
  os->set_fd_handlers = SetFdHandlersNoted;
#ifdef TCP_QUICKACK
  os->read = ReadAndAcknowledge;
#endif
  return os;
}

void FreeLinkOsFuncs(gensio_os_funcs* os) {
  if (os == nullptr) return;
  delete static_cast<LinkOsData*>(os->other_data);
  os->other_data = nullptr;
  gensio_os_funcs_free(os);
}

int WatchedDescriptor(gensio_os_funcs* os) {
  return os == nullptr ? -1 : static_cast<LinkOsData*>(os->other_data)->watched;
}

#ifdef _WIN32
WaitBreaker::WaitBreaker(gensio_os_funcs* os, std::function<void()> broken)
    : os_(os), broken_(std::move(broken)) {}
WaitBreaker::~WaitBreaker() = default;
void WaitBreaker::Break() {}
void WaitBreaker::OnReadable(gensio_iod*, void*) {}
#else
WaitBreaker::WaitBreaker(gensio_os_funcs* os, std::function<void()> broken)
    : os_(os), broken_(std::move(broken)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  gensio_iod* iod = nullptr;
  if (os_->add_iod(os_, GENSIO_IOD_PIPE, readEnd_, &iod) != 0) return;
  // Past the noting wrapper: the link's watched descriptor stays its socket.
  if (gOriginalSetFdHandlers(iod, this, &WaitBreaker::OnReadable, nullptr, nullptr, nullptr) != 0) {
    os_->release_iod(iod);
    return;
  }
  os_->set_read_handler(iod, true);
  iod_ = iod;
}

WaitBreaker::~WaitBreaker() {
  if (iod_ != nullptr) {
    os_->clear_fd_handlers_norpt(iod_);
    os_->release_iod(iod_);
    // The selector lets go of the descriptor's state in its next round.
    gensio_time none{0, 0};
    gensio_os_funcs_service(os_, &none);
  }
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

void WaitBreaker::Break() {
  if (writeEnd_ < 0) return;
  const char byte = 0;
  // A full pipe is readable already: nothing is lost when this write fails.
  [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
}

void WaitBreaker::OnReadable(gensio_iod* iod, void* data) {
  auto* self = static_cast<WaitBreaker*>(data);
  // Read once: the pipe stays readable, and the wait must not be woken again and again.
  self->os_->set_read_handler(iod, false);
  self->broken_();
}
#endif

#ifdef _WIN32
SigPipeBlock::SigPipeBlock() = default;
SigPipeBlock::~SigPipeBlock() = default;
#else
namespace {
sigset_t PipeSignal() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  return pipe;
}
}  // namespace

SigPipeBlock::SigPipeBlock() {
  const sigset_t pipe = PipeSignal();
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &pipe, &saved);
  wasBlocked_ = sigismember(&saved, SIGPIPE) == 1;
}

SigPipeBlock::~SigPipeBlock() {
  // Blocked already: whoever blocked it deals with what is pending.
  if (wasBlocked_) return;
  const sigset_t pipe = PipeSignal();
  // Unblocked before, so a pending one was raised while the library ran.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE) == 1) {
#ifdef __linux__
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
#else
    int taken = 0;  // pending on this thread: sigwait returns at once
    sigwait(&pipe, &taken);
#endif
  }
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}
#endif

HostLookup ResolveHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  HostLookup result;
#ifdef EAI_NODATA
  const bool unknown = rc == EAI_NONAME || rc == EAI_NODATA;
#else
  const bool unknown = rc == EAI_NONAME;
#endif
  if (unknown) {
    result.outcome = LookupOutcome::UnknownHost;
    return result;
  }
  if (rc != 0) {
    result.reason = gai_strerror(rc);
    return result;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char text[NI_MAXHOST];
    if (::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, sizeof text, nullptr,
                      0, NI_NUMERICHOST) != 0)
      continue;
    if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
      result.addresses.emplace_back(text);
  }
  ::freeaddrinfo(list);
  result.outcome = result.addresses.empty() ? LookupOutcome::UnknownHost : LookupOutcome::Found;
  return result;
}

}  // namespace rfreg
