// SPDX-License-Identifier: GPL-3.0-or-later
// The port check on a scripted board whose round trips take a set time on a clock
// of the link's own: the measured median, and the advice each finding gives, word
// for word.
#include <gtest/gtest.h>

#include "fake_link.h"
#include "fake_sysfs.h"
#include "link/port_check.h"

namespace rfreg {
namespace {

using std::chrono::microseconds;

// Each exchange takes `rtt`: the link's clock moves on by that much per frame.
class TimedLink : public testing::FakeLink {
 public:
  // The fake is opened here and given `replies` acknowledging replies, so a check gets that many
  // answered exchanges before the script runs out.
  TimedLink(const std::string& name, microseconds rtt, int replies) : rtt_(rtt) {
    EXPECT_TRUE(Open(name));
    for (int i = 0; i < replies; ++i) script.push_back(testing::Reply("$\x06\r"));
  }
  // The clock moves on before the frame is passed on, so the reply read after it is stamped
  // exactly rtt later and every measured round trip equals rtt.
  bool Write(const Bytes& bytes) override {
    now_ += rtt_;
    return FakeLink::Write(bytes);
  }
  SteadyTime Now() const override { return now_; }
  // Returns whatever the test stored in latency, which stays empty unless a test sets it.
  std::optional<LatencySetting> Latency() const override { return latency; }

  std::optional<LatencySetting> latency;

 private:
  microseconds rtt_;
  // Ahead of the steady clock, so that a reply is never earlier than its frame.
  SteadyTime now_ = std::chrono::steady_clock::now() + std::chrono::hours(1);
};

// Check gives each call a fresh protocol over zeroed registers and points the check at the
// fixture's fake sysfs root, so the port's identity comes from that tree.
class PortCheckAdvice : public FakeSysfs {
 protected:
  PortCheck Check(TimedLink& link) {
    std::array<uint8_t, BoardProtocol::kByteRegsSize> byteRegs{};
    BoardProtocol protocol(byteRegs);
    protocol.SetLink(&link);
    return CheckOpenPort(link, protocol, Root());
  }
};

// Every exchange takes the same time, so the median equals the rtt: 4500 and 3200 µs give 4.50 and
// 3.20 ms against 1.04 ms on the wire and draw the advice, while 3000 and 1200 µs do not.
TEST_F(PortCheckAdvice, NetworkRoundTripsThatShowAHeldBackReplyAdviseChardelay) {
  struct Case {
    int rttUs;
    bool advised;
  };
  for (const Case c : {Case{4500, true}, Case{3200, true}, Case{3000, false}, Case{1200, false}}) {
    SCOPED_TRACE(c.rttUs);
    TimedLink link("tcp://lab-rack:2000", microseconds(c.rttUs), kRoundTrips);
    const PortCheck check = Check(link);
    EXPECT_EQ(check.identity.kind, "network");
    ASSERT_TRUE(check.rttMs.has_value());
    EXPECT_DOUBLE_EQ(*check.rttMs, c.rttUs / 1000.0);
    // One frame is written per queued reply: the measurement uses up the whole script.
    EXPECT_EQ(link.written.size(), static_cast<size_t>(kRoundTrips));
    if (c.advised) {
      ASSERT_EQ(check.advice.size(), 1u);
      EXPECT_EQ(check.advice[0],
                "A round trip to tcp://lab-rack:2000 takes " +
                    std::string(c.rttUs == 4500 ? "4.50" : "3.20") +
                    " ms for 1.04 ms on the wire: if ser2net serves this port, set chardelay: "
                    "false in the options of its connection.");
    } else {
      EXPECT_TRUE(check.Ok());
    }
  }
}

TEST_F(PortCheckAdvice, AnFtdiTimerAboveOneMillisecondSaysHowToSetIt) {
  AddUsbPort(kAdapters[0], "1-1");
  TimedLink link("/dev/ttyUSB0", microseconds(17000), kRoundTrips);
  // The adapter is reported at 16 ms and out of rfreg's reach, which yields both the timer line
  // and the advice; 17 ms is the median and also the shortest, since all exchanges are equal.
  link.latency = LatencySetting{16, false, false, false, 16};
  const PortCheck check = Check(link);
  EXPECT_EQ(PortCheckText(check),
            "/dev/ttyUSB0\n"
            "  kind: usb-serial, driver ftdi_sio, USB 0403:6001 (FT232R USB UART)\n"
            "  permission: ok\n"
            "  latency timer: 16 ms (rfreg may not change it)\n"
            "  low latency: off (rfreg may not change it)\n"
            "  round trip: 17.00 ms, median of 20 $T exchanges (wire time 1.04 ms)\n"
            "  line: 57600 baud (no reply sooner than the wire allows)\n"
            "  reply latency: 17.00 ms to the first byte, the shortest of the $T exchanges\n"
            "  advice: The latency timer of /dev/ttyUSB0 is 16 ms: the adapter holds each "
            "reply up to 16 ms. Set it to 1 ms with: echo 1 | sudo tee "
            "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer (until the adapter is "
            "unplugged), or for good with the udev rule 60-rfreg-low-latency.rules (see the "
            "README).\n");

  // Set to 1 ms, a slow round trip on a local port is no network's chardelay.
  TimedLink quick("/dev/ttyUSB0", microseconds(9000), kRoundTrips);
  // Here the setting reports a timer taken from 16 ms down to 1 ms, so the text says "was 16 ms,
  // set to 1 ms", and a 9 ms round trip on a port that is not network draws no advice.
  quick.latency = LatencySetting{1, true, true, true, 16};
  const PortCheck set = Check(quick);
  EXPECT_TRUE(set.Ok());
  EXPECT_NE(PortCheckText(set).find("  latency timer: was 16 ms, set to 1 ms\n"), std::string::npos)
      << PortCheckText(set);
}

// Three replies, then silence: the fourth frame goes unanswered, so four frames are written, no
// median is given, and the one advice counts the 3 exchanges that were answered.
TEST_F(PortCheckAdvice, ABoardThatStopsAnsweringEndsTheMeasurement) {
  TimedLink link("tcp://lab-rack:2000", microseconds(1200), 3);
  link.script.push_back(testing::Silence());
  const PortCheck check = Check(link);
  EXPECT_FALSE(check.rttMs.has_value());
  EXPECT_EQ(link.written.size(), 4u);
  EXPECT_EQ(check.advice,
            std::vector<std::string>{"The board on tcp://lab-rack:2000 answered 3 $T exchanges, "
                                     "then failed one: the line loses or garbles replies."});
}

// Nothing is opened here. The name has no entry in the fake sysfs tree, so its kind is unknown,
// and the advice is the permission hint indented under "advice:".
TEST_F(PortCheckAdvice, APortThisUserMayNotOpenGivesTheDialoutMessage) {
  const PortCheck check = CheckDeniedPort({"/dev/ttyUSB0", "dialout"}, Root());
  EXPECT_FALSE(check.permitted);
  EXPECT_EQ(PortCheckText(check),
            "/dev/ttyUSB0\n"
            "  kind: unknown\n"
            "  permission: denied\n"
            "  advice: Permission denied on /dev/ttyUSB0.\n"
            "    To use it, add yourself to the group dialout:\n"
            "        sudo usermod -aG dialout $USER\n"
            "    then log out and log in again.\n");
}

}  // namespace
}  // namespace rfreg
