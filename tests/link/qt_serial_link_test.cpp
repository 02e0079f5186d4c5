// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/qt_serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace rfreg {
namespace {

using namespace std::chrono_literals;

// QSerialPort's notifiers want an application object, as in the programs.
class QtApp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr)
      app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "link_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// A pty pair: the test plays the board on the master side.
class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::ptsname(master_);
    // The board's side sends raw bytes, never turning CR into LF.
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
  }
  ~PtyPair() { CloseMaster(); }
  const std::string& Slave() const { return slave_; }
  void Send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Sends what the pty takes now; the rest is lost, as on a line nobody reads.
  void Offer(std::string_view bytes) {
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    (void)!::write(master_, bytes.data(), bytes.size());
  }
  std::string Receive() {
    std::string out;
    char buf[256];
    for (int i = 0; i < 100; ++i) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<size_t>(n));
        if (out.back() == '\r') break;
      }
    }
    return out;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

TEST(QtSerialLink, OpensAPtyAt57600EightNOne) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.Name(), pty.Slave());

  const int fd = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  EXPECT_EQ(::cfgetospeed(&t), speed_t{B57600});
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);

  link.Close();
  EXPECT_FALSE(link.IsOpen());
}

TEST(QtSerialLink, MissingPortDoesNotOpen) {
  QtSerialLink link;
  EXPECT_FALSE(link.Open("/dev/rfreg-no-such-port"));
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(link.Write({'$', 'T', '\r'}));
  EXPECT_EQ(OpenQtSerialLink("/dev/rfreg-no-such-port"), nullptr);
}

TEST(QtSerialLink, WritesReadsAndFlushes) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));

  ASSERT_TRUE(link.Write({'$', 'W', 'C', '\r'}));
  EXPECT_EQ(pty.Receive(), "$WC\r");

  pty.Send("stale");
  EXPECT_EQ(link.WaitForBytes(5, std::chrono::steady_clock::now() + 5s, {}), 5u);
  link.FlushInput();
  EXPECT_TRUE(link.ReadAll().empty());

  // The application's events are served while the link waits: here the reply
  // comes from a timer, as a click would come from the window.
  QTimer::singleShot(5, [&] { pty.Send("$\x06\r"); });
  EXPECT_EQ(link.WaitForBytes(3, std::chrono::steady_clock::now() + 5s, {}), 3u);
  EXPECT_EQ(link.ReadAll(), (Bytes{'$', 0x06, '\r'}));
}

TEST(QtSerialLink, WaitEndsAtTheDeadlineWithWhatCame) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));
  pty.Send("$\x06");
  const auto deadline = std::chrono::steady_clock::now() + 30ms;
  EXPECT_EQ(link.WaitForBytes(3, deadline, {}), 2u);
  EXPECT_GT(std::chrono::steady_clock::now(), deadline);
  EXPECT_FALSE(link.HungUp());
}

TEST(QtSerialLink, KeepsABoundedAmountWhileNobodyReads) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));
  // A chatty board while the program idles in its event loop.
  const std::string chatter(1024, 'U');
  for (int i = 0; i < 64; ++i) {
    pty.Offer(chatter);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  const size_t kept = link.WaitForBytes(0, std::chrono::steady_clock::now(), {});
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, size_t(QtSerialLink::kReadBufferBytes));
  // Once read out, what comes next still comes through.
  while (!link.ReadAll().empty()) {
  }
  pty.Send("$\x06\r");
  EXPECT_EQ(link.WaitForBytes(3, std::chrono::steady_clock::now() + 5s, {}), 3u);
  EXPECT_EQ(link.ReadAll(), (Bytes{'$', 0x06, '\r'}));
}

TEST(QtSerialLink, HangUpEndsTheWaitAndRefusesWrites) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));
  // While the link waits, the other side goes away.
  QTimer::singleShot(10, [&] { pty.CloseMaster(); });
  const auto start = std::chrono::steady_clock::now();
  link.WaitForBytes(3, start + 2s, {});
  // Ended by the hang-up, well before the deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(link.HungUp());
  EXPECT_FALSE(link.Write({'$', 'T', '\r'}));
  EXPECT_TRUE(link.ReadAll().empty());
}

TEST(QtSerialLink, HangUpWhileIdleIsSeenAndKeepsWhatCameBeforeIt) {
  PtyPair pty;
  QtSerialLink link;
  ASSERT_TRUE(link.Open(pty.Slave()));
  pty.Send("$\x06\r");
  ASSERT_EQ(link.WaitForBytes(3, std::chrono::steady_clock::now() + 5s, {}), 3u);
  pty.CloseMaster();
  // The program idles in its event loop; nobody waits on the link.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(link.HungUp());
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.ReadAll(), (Bytes{'$', 0x06, '\r'}));
  EXPECT_FALSE(link.Write({'$', 'T', '\r'}));
  link.Close();
  EXPECT_FALSE(link.HungUp());
}

}  // namespace
}  // namespace rfreg
