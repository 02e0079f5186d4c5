// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/gensio_link.h"

#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/sergensio.h>

#include <algorithm>
#include <array>
#include <optional>

#include "link/gensio_os.h"
#include "link/host_lookup.h"
#include "link/network_port.h"
#include "link/open_abort.h"

namespace rfreg {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// A frame is a few dozen bytes; this bounds a write that the connection will not take.
constexpr std::chrono::milliseconds kWriteTimeout{500};
// Closing a connection only waits for the library to let go of its socket.
constexpr std::chrono::milliseconds kCloseTimeout{1000};

gensio_time ToGensioTime(nanoseconds span) {
  span = std::max(span, nanoseconds::zero());
  return {static_cast<int64_t>(span.count() / 1'000'000'000),
          static_cast<int32_t>(span.count() % 1'000'000'000)};
}

// The line every board speaks: 57600 baud, 8 data bits, no parity, 1 stop bit,
// no flow control.
struct LineSetting {
  int (*set)(sergensio*, unsigned int, sergensio_done, void*);
  unsigned int value;
};
constexpr std::array<LineSetting, 5> kLine{{
    {sergensio_baud, 57600},
    {sergensio_datasize, 8},
    {sergensio_parity, SERGENSIO_PARITY_NONE},
    {sergensio_stopbits, 1},
    {sergensio_flowcontrol, SERGENSIO_FLOWCONTROL_NONE},
}};

std::string Seconds(std::chrono::seconds s) {
  return std::to_string(s.count()) + " s";
}

}  // namespace

struct GensioLink::Impl {
  struct SettingReply {
    Impl* impl = nullptr;
    unsigned int wanted = 0;
    bool done = false;
    bool taken = false;
  };

  LinkErrorSink onError;
  EventLoopWait eventLoopWait;
  gensio_os_funcs* os = nullptr;
  gensio_waiter* waiter = nullptr;
  gensio* io = nullptr;
  std::string name;
  std::string host;  // as the user wrote it, for messages
  std::string error;
  bool connected = false;
  bool hungUp = false;
  bool waiting = false;
  bool openDone = false;
  int openError = 0;
  bool closeDone = false;
  // While Open runs for a scan on a thread of its own: the scan's scope, and whether
  // the scan was stopped.
  OpenScope* scope = nullptr;
  bool givenUp = false;
  Bytes input;
  std::array<SettingReply, kLine.size()> settings{};

  ~Impl() {
    Release();
    if (waiter != nullptr) gensio_os_funcs_free_waiter(os, waiter);
    FreeLinkOsFuncs(os);
  }

  // One set of OS functions (and so one selector) per link: a link is used by
  // one thread, and links on different threads never share a wait.
  bool EnsureOs() {
    if (waiter != nullptr) return true;
    if (os == nullptr) os = NewLinkOsFuncs();
    if (os == nullptr) return false;
    waiter = gensio_os_funcs_alloc_waiter(os);
    return waiter != nullptr;
  }

  void Wake() {
    if (!waiting) return;
    waiting = false;
    gensio_os_funcs_wake(os, waiter);
  }

  // Serves the connection for at most `span`, or until an event of ours wakes us.
  void Block(nanoseconds span) {
    SigPipeBlock block;
    gensio_time timeout = ToGensioTime(span);
    waiting = true;
    gensio_os_funcs_wait(os, waiter, 1, &timeout);
    waiting = false;
  }

  // Serves what is ready now, without waiting: until nothing is left, as a read
  // may hand its bytes on in a step of its own.
  void Serve() {
    SigPipeBlock block;
    constexpr int kRounds = 8;
    for (int i = 0; i < kRounds; ++i) {
      gensio_time none{0, 0};
      if (gensio_os_funcs_service(os, &none) != 0) break;
    }
  }

  // Serves until `done()` or `deadline`; false when the deadline came first.
  template <typename Done>
  bool BlockUntil(SteadyTime deadline, Done done) {
    while (!done()) {
      const auto now = steady_clock::now();
      if (now >= deadline) return false;
      Block(deadline - now);
    }
    return true;
  }

  bool Fail(const std::string& reason) {
    error = name + ": " + reason;
    if (!onError) return false;
    if (scope != nullptr) {
      scope->Keep([tell = onError, text = error] { tell(text); });
    } else {
      onError(error);
    }
    return false;
  }

  void HangUp(int err) {
    if (hungUp) return;
    hungUp = true;
    // A write that finds the telnet layer already shut (not ready) met the same close
    // that a read would have reported a moment later.
    const bool closed = err == GE_REMCLOSE || err == GE_NOTREADY;
    Fail(closed ? "connection closed by " + host
                : "connection to " + host + " lost: " + gensio_err_to_str(err));
  }

  // Closes and frees the connection, also one still being opened.
  void Release() {
    if (io != nullptr) {
      SigPipeBlock block;
      closeDone = false;
      if (gensio_close(io, &Impl::OnClosed, this) == 0) {
        BlockUntil(steady_clock::now() + kCloseTimeout, [this] { return closeDone; });
      }
      gensio_free(io);
      io = nullptr;
    }
    connected = false;
    hungUp = false;
    input.clear();
  }

  std::string ConnectFailure(int err) const {
    switch (err) {
      case GE_CONNREFUSE:
        return "connection refused by " + host + " (nothing serves that port)";
      case GE_TIMEDOUT:
        return "no answer from " + host + " within " + Seconds(kConnectTimeout);
      case GE_HOSTDOWN:
        return host + " cannot be reached";
      default:
        return std::string("cannot connect to ") + host + ": " + gensio_err_to_str(err);
    }
  }

  // The library's connection string: every address of the host with the port.
  static std::string ConnectionString(const NetworkPort& where,
                                      const std::vector<std::string>& addresses) {
    std::string text = "tcp(nodelay)";
    for (const std::string& address : addresses) {
      text += "," + address + "," + std::to_string(where.port);
    }
    return text;
  }

  // Opens `io` (only its top layer when `topOnly`) and waits for the outcome.
  int OpenAndWait(bool topOnly, SteadyTime deadline) {
    openDone = false;
    openError = 0;
    int rv;
    {
      SigPipeBlock block;
      rv = topOnly ? gensio_open_nochild(io, &Impl::OnOpened, this)
                   : gensio_open(io, &Impl::OnOpened, this);
    }
    if (rv != 0) return rv;
    if (!BlockUntil(deadline, [this] { return openDone || givenUp; })) return GE_TIMEDOUT;
    return openDone ? openError : GE_INTERRUPTED;
  }

  // TCP first and telnet on top of it once connected, so that a failure is
  // told as the one of its layer.
  bool Connect(const NetworkPort& where, SteadyTime deadline) {
    const HostLookup lookup =
        LookupHost(where.host, deadline, scope != nullptr ? &scope->Abort() : nullptr);
    switch (lookup.outcome) {
      case LookupOutcome::Found:
        break;
      case LookupOutcome::GivenUp:
        return false;
      case LookupOutcome::UnknownHost:
        return Fail("unknown host " + host);
      case LookupOutcome::TimedOut:
        return Fail("no answer from the name server for " + host + " within " +
                    Seconds(kConnectTimeout));
      case LookupOutcome::Failed:
        return Fail("cannot look up " + host + ": " + lookup.reason);
    }
    const std::string spec = ConnectionString(where, lookup.addresses);
    if (const int rv = str_to_gensio(spec.c_str(), os, &Impl::OnEvent, this, &io); rv != 0) {
      io = nullptr;
      return Fail(ConnectFailure(rv));
    }
    if (const int rv = OpenAndWait(false, deadline); rv != 0) {
      return givenUp ? false : Fail(ConnectFailure(rv));
    }
    if (where.protocol == NetworkProtocol::Rfc2217) {
      gensio* telnet = nullptr;
      if (const int rv =
              str_to_gensio_child(io, "telnet(rfc2217)", os, &Impl::OnEvent, this, &telnet);
          rv != 0) {
        return Fail(std::string("cannot start telnet: ") + gensio_err_to_str(rv));
      }
      io = telnet;
      if (OpenAndWait(true, deadline) != 0) return givenUp ? false : Fail(NoRfc2217Answer());
    }
    gensio_set_read_callback_enable(io, true);
    return true;
  }

  std::string NoRfc2217Answer() const {
    return "no RFC 2217 answer from " + host + " within " + Seconds(kConnectTimeout);
  }

  // Asks the remote port for the board's line and checks the settings it reports back.
  bool SetRemoteLine(SteadyTime deadline) {
    sergensio* serial = gensio_to_sergensio(io);
    const std::string refused =
        host + " did not set its serial port to 57600 8N1 without flow control";
    if (serial == nullptr) return Fail(refused);
    for (size_t i = 0; i < kLine.size(); ++i) {
      settings[i] = {this, kLine[i].value, false, false};
      if (kLine[i].set(serial, kLine[i].value, &Impl::OnSettingDone, &settings[i]) != 0) {
        return Fail(refused);
      }
    }
    const bool answered = BlockUntil(deadline, [this] {
      return hungUp || givenUp ||
             std::all_of(settings.begin(), settings.end(),
                         [](const SettingReply& r) { return r.done; });
    });
    if (hungUp || givenUp) return false;
    if (!answered) return Fail(NoRfc2217Answer());
    const bool taken = std::all_of(settings.begin(), settings.end(),
                                   [](const SettingReply& r) { return r.taken; });
    return taken || Fail(refused);
  }

  // Open, with the name set.
  bool Open() {
    const std::optional<NetworkPort> where = ParseNetworkPort(name);
    if (!where) return Fail("not a network port name (tcp://HOST:PORT or rfc2217://HOST:PORT)");
    host = where->host;
    if (!EnsureOs()) return Fail("the network library cannot start");
    // A stopped scan ends the waits below at once; what they leave behind is closed as
    // after any other failure.
    std::optional<WaitBreaker> breaker;
    std::optional<OpenAbort::Watch> watch;
    if (scope != nullptr) {
      if (scope->Abort().Requested()) {
        givenUp = true;
        return false;
      }
      breaker.emplace(os, [this] {
        givenUp = true;
        Wake();
      });
      watch.emplace(scope->Abort(), [&breaker] { breaker->Break(); });
    }
    const SteadyTime deadline = steady_clock::now() + kConnectTimeout;
    if (!Connect(*where, deadline) ||
        (where->protocol == NetworkProtocol::Rfc2217 && !SetRemoteLine(deadline))) {
      Release();
      return false;
    }
    connected = true;
    return true;
  }

  static int OnEvent(gensio*, void* user, int event, int err, unsigned char* buf, gensiods* buflen,
                     const char* const*) {
    auto* self = static_cast<Impl*>(user);
    switch (event) {
      case GENSIO_EVENT_READ:
        if (err != 0) {
          gensio_set_read_callback_enable(self->io, false);
          self->HangUp(err);
        } else {
          self->input.insert(self->input.end(), buf, buf + *buflen);
        }
        self->Wake();
        return 0;
      case GENSIO_EVENT_WRITE_READY:
        self->Wake();
        return 0;
      default:
        return GE_NOTSUP;
    }
  }

  static void OnOpened(gensio*, int err, void* data) {
    auto* self = static_cast<Impl*>(data);
    self->openDone = true;
    self->openError = err;
    self->Wake();
  }

  static void OnClosed(gensio*, void* data) {
    auto* self = static_cast<Impl*>(data);
    self->closeDone = true;
    self->Wake();
  }

  static void OnSettingDone(sergensio*, int err, unsigned int value, void* data) {
    auto* reply = static_cast<SettingReply*>(data);
    reply->done = true;
    reply->taken = err == 0 && value == reply->wanted;
    reply->impl->Wake();
  }
};

GensioLink::GensioLink(LinkErrorSink onError) : impl_(std::make_unique<Impl>()) {
  impl_->onError = std::move(onError);
}

GensioLink::~GensioLink() = default;

bool GensioLink::Open(const std::string& name) {
  Close();
  Impl& d = *impl_;
  d.name = name;
  d.error.clear();
  d.scope = OpenScope::Current();
  d.givenUp = false;
  const bool opened = d.Open();
  d.scope = nullptr;
  if (!opened && d.givenUp) d.error = name + ": the scan was stopped";
  return opened;
}

void GensioLink::Close() {
  impl_->Release();
}

bool GensioLink::IsOpen() const {
  return impl_->connected;
}

std::string GensioLink::Name() const {
  return impl_->name;
}

std::string GensioLink::Error() const {
  return impl_->error;
}

bool GensioLink::HungUp() const {
  return impl_->hungUp;
}

void GensioLink::FlushInput() {
  Impl& d = *impl_;
  if (!d.connected) return;
  d.Serve();
  d.input.clear();
}

bool GensioLink::Write(const Bytes& bytes) {
  Impl& d = *impl_;
  if (!d.connected || d.hungUp) return false;
  const SteadyTime deadline = steady_clock::now() + kWriteTimeout;
  size_t written = 0;
  while (written < bytes.size()) {
    gensiods count = 0;
    int rv;
    {
      SigPipeBlock block;
      rv = gensio_write(d.io, &count, bytes.data() + written, bytes.size() - written, nullptr);
    }
    if (rv != 0) {
      d.HangUp(rv);
      return false;
    }
    written += count;
    if (written == bytes.size()) break;
    // The connection's buffer is full: wait until it takes more.
    gensio_set_write_callback_enable(d.io, true);
    const auto now = steady_clock::now();
    if (now < deadline) d.Block(deadline - now);
    gensio_set_write_callback_enable(d.io, false);
    if (d.hungUp || steady_clock::now() >= deadline) return false;
  }
  return true;
}

void GensioLink::SetEventLoopWait(EventLoopWait wait) {
  impl_->eventLoopWait = std::move(wait);
}

size_t GensioLink::WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) {
  Impl& d = *impl_;
  const int socket = d.eventLoopWait ? WatchedDescriptor(d.os) : -1;
  for (;;) {
    if (socket >= 0) d.Serve();
    if (!d.connected || d.hungUp || d.input.size() >= n) return d.input.size();
    const auto now = steady_clock::now();
    if (now > deadline) return d.input.size();
    if (socket >= 0) {
      d.eventLoopWait(socket, deadline);
      continue;
    }
    // Just past the deadline, so that the wait ends strictly after it.
    d.Block(deadline - now + nanoseconds(1));
    if (pump) pump();
  }
}

Bytes GensioLink::ReadAll() {
  Impl& d = *impl_;
  if (!d.connected) return {};
  d.Serve();
  Bytes out;
  out.swap(d.input);
  return out;
}

}  // namespace rfreg
