// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_server.h"

// The one place of the simulator that uses the system's own calls: Linux
// pseudo-terminals, pipe2 and prctl. Other systems build pty_server_none.cpp.
#ifdef __linux__

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "trace/trace_line.h"

namespace sim {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

// The serving thread's state: owns the pty descriptors and the trace file.
class PtyServer::Loop {
 public:
  Loop(int master, int slave, int wake, std::FILE* trace, const ServerOptions& opts, Board& board,
       std::mutex& boardMutex, std::atomic<bool>& disconnected)
      : master_(master),
        slave_(slave),
        wake_(wake),
        trace_(trace),
        options_(LineOf(opts)),
        board_(board),
        boardMutex_(boardMutex),
        disconnected_(disconnected),
        start_(Clock::now()),
        line_(options_, start_) {}

  ~Loop() {
    ClosePty();
    if (trace_) std::fclose(trace_);
  }

  void Run();

 private:
  // A reply on its way, for the trace: written when its first byte reaches the
  // client, stamped with the time it started.
  struct Outgoing {
    std::vector<uint8_t> bytes;
    Clock::time_point start;  // when the first bit leaves the board
    size_t left;              // bytes not yet at the client
  };

  static LineOptions LineOf(const ServerOptions& opts) {
    LineOptions line;
    line.pacing = opts.unpaced ? Pacing::None : opts.pace ? Pacing::Uart : Pacing::UartWholeReplies;
    // 10 bits a byte on the line: start, 8 data bits, stop.
    line.byteTime = opts.baud > 0 ? nanoseconds(10'000'000'000LL / opts.baud) : nanoseconds(0);
    line.latency = opts.latency;
    return line;
  }
  // Bytes leave one at a time on their own schedule, which a late wake-up spoils.
  [[nodiscard]] bool ByteExact() const {
    return options_.pacing == Pacing::Uart && !options_.latency;
  }
  [[nodiscard]] Clock::time_point NextDue() const { return *line_.NextArrival(); }
  void ReadInput();
  void SendDue();
  void Trace(Clock::time_point at, char dir, const uint8_t* data, size_t n,
             std::string_view note = {});
  void ClosePty();

  int master_, slave_, wake_;
  std::FILE* trace_;
  LineOptions options_;
  Board& board_;
  std::mutex& boardMutex_;
  std::atomic<bool>& disconnected_;
  Clock::time_point start_;
  Line line_;
  std::deque<Outgoing> out_;
  static constexpr int kMinDrainPolls = 5, kMaxDrainPolls = 500;  // 10 ms to a second
  int drainPolls_ = 0;
  // How early to ask for a wake-up: timers here wake some tens of microseconds late,
  // and a byte that leaves late delays every exchange by that much.
  nanoseconds wakeLead_{0};
};

void PtyServer::Loop::Trace(Clock::time_point at, char dir, const uint8_t* data, size_t n,
                            std::string_view note) {
  if (!trace_) return;
  const std::string line = trace::TraceLine(at - start_, dir, data, n, note);
  std::fputs(line.c_str(), trace_);
  std::fflush(trace_);
}

void PtyServer::Loop::ClosePty() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}

void PtyServer::Loop::ReadInput() {
  uint8_t buf[512];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return;
  const auto now = Clock::now();
  std::lock_guard lock(boardMutex_);
  for (ssize_t i = 0; i < n; ++i) {
    // A byte is received when the line says it is in (with a UART: one byte time
    // after it started, and never before the byte ahead of it). Replies without
    // pacing still wait for that: no board answers a frame it has not got.
    const auto in = line_.Receive(1, now);
    const size_t framesBefore = board_.FrameCount();
    auto replies = board_.Feed(&buf[i], 1, in);
    if (board_.FrameCount() == framesBefore) continue;
    const std::string& frame = board_.LastFrame();
    Trace(in, '>', reinterpret_cast<const uint8_t*>(frame.data()), frame.size(),
          board_.Records().back().note);
    for (auto& r : replies) {
      // Replies leave in frame order, each after the one before it.
      const auto start = line_.Send(r.bytes, in + std::chrono::milliseconds(r.delayMs));
      const size_t size = r.bytes.size();
      out_.push_back(Outgoing{std::move(r.bytes), start, size});
    }
  }
}

void PtyServer::Loop::SendDue() {
  const auto due = NextDue();
  std::this_thread::sleep_until(due - wakeLead_);
  if (ByteExact()) {
    // Follow the lateness seen (an average over about eight wake-ups), so that
    // bytes leave on schedule on average; never more than half a byte early.
    const auto late = std::chrono::duration_cast<nanoseconds>(Clock::now() - due);
    wakeLead_ = std::clamp(wakeLead_ + late / 8, nanoseconds(0), options_.byteTime / 2);
  }
  const std::vector<uint8_t> bytes = line_.Arrived(due);
  for (size_t count = bytes.size(); count > 0 && !out_.empty();) {
    Outgoing& o = out_.front();
    if (o.left == o.bytes.size()) Trace(o.start, '<', o.bytes.data(), o.bytes.size());
    const size_t taken = std::min(count, o.left);
    o.left -= taken;
    count -= taken;
    if (o.left == 0) out_.pop_front();
  }
  // A client that does not read lets the pty fill up; what does not fit is
  // dropped, as a real line would lose it.
  if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
}

void PtyServer::Loop::Run() {
  // Without this the kernel may wake a sleep_until 50 us late, which adds up
  // over the bytes of a paced reply.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  bool hup = false;
  while (true) {
    int timeoutMs = -1;
    if (line_.Empty() && master_ >= 0) {
      bool gone = false;
      {
        std::lock_guard lock(boardMutex_);
        gone = board_.Disconnected();
      }
      // A hang-up discards what the client has not read yet, so the last
      // replies are given a moment to reach the client (the pty passes them
      // on asynchronously) and to be read before the line goes down.
      int unread = 0;
      const bool pending =
          drainPolls_ < kMinDrainPolls || (::ioctl(slave_, FIONREAD, &unread) == 0 && unread > 0);
      if (gone && pending && drainPolls_ < kMaxDrainPolls) {
        ++drainPolls_;
        timeoutMs = 2;
      } else if (gone) {
        disconnected_ = true;
        ClosePty();
      }
    }

    // Wait in poll until about a millisecond before the next byte is due,
    // then finish with sleep_until for an exact schedule.
    if (!line_.Empty()) {
      const auto left = NextDue() - Clock::now();
      if (left <= std::chrono::milliseconds(2)) {
        SendDue();
        continue;
      }
      timeoutMs =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count() - 1);
    }
    if (hup && (timeoutMs < 0 || timeoutMs > 10)) timeoutMs = 10;

    pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
    const nfds_t nfds = master_ >= 0 && !hup ? 2 : 1;
    const int rc = ::poll(fds, nfds, timeoutMs);
    hup = false;
    if (rc < 0 && errno != EINTR) return;
    if (rc <= 0) continue;
    if (fds[0].revents) return;  // Stop() asked
    if (nfds == 2 && (fds[1].revents & POLLIN)) {
      ReadInput();
    } else if (nfds == 2 && fds[1].revents) {
      hup = true;  // no reader on the other side: look again shortly, never spin
    }
  }
}

PtyServer::PtyServer(ServerOptions opts) : opts_(std::move(opts)) {}

PtyServer::~PtyServer() {
  Stop();
}

bool PtyServer::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return true;
  error_.clear();
  const auto fail = [&](const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    CloseAll();
    slavePath_.clear();
    return false;
  };

  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("grantpt");
  char name[PATH_MAX];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slavePath_ = name;
  // Holding the slave open keeps the master from reporting hang-ups whenever
  // the client closes its port.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return fail("open " + slavePath_);
  termios tio{};
  if (::tcgetattr(slave_, &tio) != 0) return fail("tcgetattr");
  ::cfmakeraw(&tio);
  ::cfsetspeed(&tio, B57600);
  if (::tcsetattr(slave_, TCSANOW, &tio) != 0) return fail("tcsetattr");
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];

  if (!opts_.linkPath.empty()) {
    struct stat st {};
    // Replace a stale link from an earlier run, never a real file.
    if (::lstat(opts_.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      ::unlink(opts_.linkPath.c_str());
    if (::symlink(name, opts_.linkPath.c_str()) != 0) return fail("symlink " + opts_.linkPath);
  }

  std::FILE* trace = nullptr;
  if (!opts_.traceFile.empty()) {
    trace = std::fopen(opts_.traceFile.c_str(), "w");
    if (!trace) return fail("open " + opts_.traceFile);
  }

  {
    std::lock_guard boardLock(boardMutex_);
    board_ = std::make_unique<Board>(opts_.board);
  }
  disconnected_ = false;
  loop_ = std::make_unique<Loop>(master_, slave_, wakeRead_, trace, opts_, *board_, boardMutex_,
                                 disconnected_);
  master_ = slave_ = -1;  // the loop owns them now
  thread_ = std::thread([loop = loop_.get()] { loop->Run(); });
  return true;
}

void PtyServer::Stop() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) {
    const char byte = 0;
    (void)!::write(wakeWrite_, &byte, 1);
    thread_.join();
  }
  CloseAll();
}

void PtyServer::CloseAll() {
  loop_.reset();
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!opts_.linkPath.empty() && !slavePath_.empty()) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(opts_.linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slavePath_)
      ::unlink(opts_.linkPath.c_str());
  }
}

std::string PtyServer::SlavePath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

std::string PtyServer::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool PtyServer::Running() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable();
}

void PtyServer::Inspect(const std::function<void(const Board&)>& fn) const {
  std::lock_guard lock(boardMutex_);
  if (board_) fn(*board_);
}

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void BlockStopSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void WaitForStopSignal() {
  const sigset_t set = StopSignals();
  int signal = 0;
  sigwait(&set, &signal);
}

}  // namespace sim

#endif  // __linux__
