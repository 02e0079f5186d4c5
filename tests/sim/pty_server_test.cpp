// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace sim {
namespace {

namespace fs = std::filesystem;

// A client end of the pty, opened the way a serial program opens a port.
class Port {
 public:
  explicit Port(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
    if (fd_ < 0) return;
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] bool Ok() const { return fd_ >= 0; }

  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `want` bytes came, the line hangs up or a generous deadline passes.
  std::string Read(size_t want, bool* hangup = nullptr) {
    std::string got;
    while (got.size() < want) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) {
        if (hangup) *hangup = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

class PtyServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rfreg_sim_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PtyServerTest, AnswersFramesAndTracesThem) {
  ServerOptions opts;
  opts.pace = false;
  opts.linkPath = (dir_ / "board").string();
  opts.traceFile = (dir_ / "trace.txt").string();
  PtyServer server(opts);
  ASSERT_TRUE(server.Start()) << server.Error();
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(fs::read_symlink(opts.linkPath).string(), server.SlavePath());

  {
    Port port(opts.linkPath);
    ASSERT_TRUE(port.Ok());
    port.Write("$WC0F1A2B\r");
    EXPECT_EQ(port.Read(3), "$\x06\r");
    port.Write("$RC00\r");
    EXPECT_EQ(port.Read(6), "$0020\r");
    port.Write("$RH\r");
    EXPECT_EQ(port.Read(18), "$5475C56A12345678\r");
  }
  // A client that closed its port can open it again.
  {
    Port port(server.SlavePath());
    ASSERT_TRUE(port.Ok());
    port.Write("$T\r");
    EXPECT_EQ(port.Read(3), "$\x06\r");
  }
  std::vector<std::string> frames;
  server.Inspect([&](const Board& b) { frames = b.FramesReceived(); });
  EXPECT_EQ(frames.size(), 4u);
  server.Stop();
  EXPECT_FALSE(fs::exists(fs::symlink_status(opts.linkPath)));

  std::ifstream in(opts.traceFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> want = {
      "> $WC0F1A2B\\x0D",         "< $\\x06\\x0D", "> $RC00\\x0D", "< $0020\\x0D", "> $RH\\x0D",
      "< $5475C56A12345678\\x0D", "> $T\\x0D",     "< $\\x06\\x0D"};
  ASSERT_EQ(lines.size(), want.size());
  const std::regex stamp(R"(^\d+\.\d{3} )");
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].find(' ') + 1), want[i]);
  }
}

TEST_F(PtyServerTest, PacedRepliesArriveWhole) {
  ServerOptions opts;
  opts.baud = 57600;
  PtyServer server(opts);
  ASSERT_TRUE(server.Start()) << server.Error();
  Port port(server.SlavePath());
  ASSERT_TRUE(port.Ok());
  port.Write("$RF\r");
  EXPECT_EQ(port.Read(3), "$\x06\r");
  port.Write("$F8\r");
  EXPECT_EQ(port.Read(34), "$F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\r");
}

// Long frames written at once: a board with a UART cannot answer the last before the
// wire has carried them all; one without answers long before. Only the paced bound is
// tight; the other has the whole wire time (over 300 ms) as its margin.
TEST_F(PtyServerTest, UnpacedBoardAnswersSoonerThanTheWire) {
  std::string frames;
  for (int i = 0; i < 50; ++i)
    frames += "$F" + std::to_string(1 + i % 4) + std::string(32, 'A') + "\r";
  const auto wire = std::chrono::nanoseconds(173'611) * frames.size();
  for (const bool unpaced : {false, true}) {
    SCOPED_TRACE(unpaced ? "unpaced" : "paced");
    ServerOptions opts;
    opts.unpaced = unpaced;
    PtyServer server(opts);
    ASSERT_TRUE(server.Start()) << server.Error();
    Port port(server.SlavePath());
    ASSERT_TRUE(port.Ok());
    const auto written = std::chrono::steady_clock::now();
    port.Write(frames);
    std::string acks;
    for (int i = 0; i < 50; ++i) acks += "$\x06\r";
    EXPECT_EQ(port.Read(acks.size()), acks);
    const auto took = std::chrono::steady_clock::now() - written;
    if (unpaced) {
      EXPECT_LT(took, wire);
    } else {
      EXPECT_GT(took, wire);
    }
  }
}

// Behind a 16 ms latency timer a reply reaches the client at a tick, never sooner. The
// ticks count from the server's start, known to lie between `before` and `after`; each
// frame is written just after the latest such tick, so that a reply not held would come
// some 15 ms before the bound.
TEST_F(PtyServerTest, LatencyTimerHoldsRepliesToItsTicks) {
  using std::chrono::milliseconds;
  const milliseconds tick(16);
  ServerOptions opts;
  opts.latency = LatencyTimer{16, 0, 1};
  const auto before = std::chrono::steady_clock::now();
  PtyServer server(opts);
  ASSERT_TRUE(server.Start()) << server.Error();
  const auto after = std::chrono::steady_clock::now();
  Port port(server.SlavePath());
  ASSERT_TRUE(port.Ok());
  for (int i = 0; i < 5; ++i) {
    const auto ticks = (std::chrono::steady_clock::now() - after) / tick + 1;
    std::this_thread::sleep_until(after + tick * ticks + milliseconds(1));
    const auto written = std::chrono::steady_clock::now();
    port.Write("$T\r");
    EXPECT_EQ(port.Read(3), "$\x06\r");
    const auto read = std::chrono::steady_clock::now();
    // No tick at or before `written` can carry the reply: the frame was not in yet.
    const auto bound = before + tick * ((written - after) / tick + 1);
    const std::chrono::microseconds us(1);
    EXPECT_GE((read - written) / us, (bound - written) / us) << "us from frame to reply";
  }
}

TEST_F(PtyServerTest, ClosesThePtyAfterNFrames) {
  ServerOptions opts;
  opts.pace = false;
  opts.board.disconnectAfter = 1;
  opts.board.faults = {{Fault::Late, "T", 0, 30}};
  PtyServer server(opts);
  ASSERT_TRUE(server.Start()) << server.Error();
  Port port(server.SlavePath());
  ASSERT_TRUE(port.Ok());
  port.Write("$T\r");
  // The last reply still goes out, late, before the line goes down.
  bool hangup = false;
  EXPECT_EQ(port.Read(100, &hangup), "$\x06\r");
  EXPECT_TRUE(hangup);
  EXPECT_TRUE(server.Disconnected());
}

TEST_F(PtyServerTest, RestartMakesAFreshBoard) {
  ServerOptions opts;
  opts.pace = false;
  PtyServer server(opts);
  ASSERT_TRUE(server.Start()) << server.Error();
  {
    Port port(server.SlavePath());
    port.Write("$WC00FFFF\r");
    EXPECT_EQ(port.Read(3), "$\x06\r");
  }
  server.Stop();
  server.Stop();
  EXPECT_FALSE(server.Running());
  ASSERT_TRUE(server.Start()) << server.Error();
  Port port(server.SlavePath());
  port.Write("$RC00\r");
  EXPECT_EQ(port.Read(6), "$0020\r");
}

TEST_F(PtyServerTest, ReportsALinkItCannotMake) {
  ServerOptions opts;
  opts.linkPath = (dir_ / "missing" / "board").string();
  PtyServer server(opts);
  EXPECT_FALSE(server.Start());
  EXPECT_NE(server.Error().find("symlink " + opts.linkPath), std::string::npos) << server.Error();
  EXPECT_FALSE(server.Running());
}

}  // namespace
}  // namespace sim
