// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated air: packets between boards, the timing of TX and RX, the status a
// packet leaves, and the named air between processes.
#include "sim/air.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/board.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Two boards on one in-process air, fed frames at times of the test's choosing.
class AirTest : public ::testing::Test {
 protected:
  void Start(AirOptions heard = {}) {
    Options t, r;
    t.air.link = air.Join();
    heard.link = air.Join();
    r.air = heard;
    tx = std::make_unique<Board>(t);
    rx = std::make_unique<Board>(r);
    // FIFO mode; Page A 14 at its reset value with CRCS.
    for (Board* b : {tx.get(), rx.get()}) {
      for (const char* f : {"$WC0F0080\r", "$WC07E000\r", "$WC08128D\r", "$WC070000\r"})
        Send(*b, f);
    }
  }

  std::string Send(Board& b, const std::string& frame) {
    std::string reply;
    for (const Reply& r :
         b.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), at)) {
      reply.append(r.bytes.begin(), r.bytes.end());
    }
    return reply;
  }
  // The 16-bit value a read reply carries.
  int Read(Board& b, const std::string& address) {
    const std::string reply = Send(b, "$RC" + address + "\r");
    return std::stoi(reply.substr(1, 4), nullptr, 16);
  }

  // The transmitter's TX FIFO through the board's buffer: bytes 0x40..0x7F.
  void FillTxFifo() {
    for (int p = 1; p <= 4; ++p) {
      std::string frame = "$F" + std::to_string(p);
      for (int i = 0; i < 16; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", 0x40 + (p - 1) * 16 + i);
        frame += hex;
      }
      Send(*tx, frame + "\r");
    }
    Send(*tx, "$WF\r");
  }

  LocalAir air;
  std::unique_ptr<Board> tx, rx;
  AirTime at{};
};

TEST_F(AirTest, APacketReachesTheListeningBoardWhenItsAirTimeIsOver) {
  Start();
  FillTxFifo();
  Send(*rx, "$WS04\r");
  EXPECT_EQ(Read(*rx, "0F") & 0x0608, 0x0008);  // TRER: listening
  at += 1ms;
  Send(*tx, "$WS05\r");
  // 2 bytes preamble, 4 ID, 64 payload, 2 CRC at 200 kbit/s: 2.88 ms.
  at += 2800us;
  EXPECT_EQ(rx->StrobeState(), 4);
  EXPECT_EQ(Read(*rx, "0F") & 0x0008, 0x0008);  // not yet
  EXPECT_EQ(tx->StrobeState(), 5);
  at += 100us;
  EXPECT_EQ(Read(*rx, "0F") & 0x0608, 0x0000);  // received, CRC good
  EXPECT_EQ(rx->StrobeState(), 2);
  EXPECT_EQ(Read(*tx, "0F") & 0x0008, 0);  // the sender is done too
  EXPECT_EQ(tx->StrobeState(), 2);
  EXPECT_EQ(Read(*rx, "0C"), 0xC000 | 90);  // Standby, and -90 dBm in ADC[7:0]
  std::vector<uint8_t> sent(64);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(0x40 + i);
  EXPECT_EQ(rx->RxFifo(), sent);
}

TEST_F(AirTest, OnlyABoardListeningFromTheFirstBitCatchesThePacket) {
  struct Case {
    const char* name;
    bool rxBeforeTx;
    const char* during;  // a frame to the receiver while the packet is on the air
    bool received;
  };
  for (const Case& c :
       {Case{"listening", true, "", true}, Case{"late", false, "", false},
        Case{"stopped", true, "$WS02\r", false}, Case{"restarted", true, "$WS04\r", false}}) {
    Start();
    if (c.rxBeforeTx) Send(*rx, "$WS04\r");
    at += 10us;
    Send(*tx, "$WS05\r");
    at += 10us;
    if (!c.rxBeforeTx) Send(*rx, "$WS04\r");
    at += 1ms;
    if (*c.during) Send(*rx, c.during);
    at += 5ms;
    Send(*rx, "$T\r");  // any frame brings the receiver up to the time
    // The TX FIFO holds zeros, the RX FIFO its default C0, C1, ...
    EXPECT_EQ(rx->RxFifo()[0] == 0x00, c.received) << c.name;
    at += 1s;
  }
}

TEST_F(AirTest, DirectModeSendsNothing) {
  Start();
  Send(*tx, "$WC0F0000\r");
  Send(*rx, "$WS04\r");
  Send(*tx, "$WS05\r");
  at += 100ms;
  EXPECT_EQ(rx->StrobeState(), 4);
  // Out of FIFO mode the mode control reads back as written.
  EXPECT_EQ(Read(*tx, "0F"), 0x0000);
  EXPECT_EQ(tx->StrobeState(), 5);
}

TEST_F(AirTest, BitErrorsSetTheCrcFlagAndLossesLeaveTheReceiverListening) {
  Start({.ber = 1});
  Send(*rx, "$WS04\r");
  Send(*tx, "$WS05\r");
  at += 10ms;
  EXPECT_EQ(Read(*rx, "0F") & 0x0208, 0x0200);  // received, CRCF set
  EXPECT_EQ(rx->RxFifo()[0], 0xFF);             // every bit of the zeros flipped

  Start({.loss = 1});
  Send(*rx, "$WS04\r");
  Send(*tx, "$WS05\r");
  at += 10ms;
  EXPECT_EQ(Read(*rx, "0F") & 0x0008, 0x0008);
  EXPECT_EQ(rx->StrobeState(), 4);
}

TEST_F(AirTest, TheLevelSetIsTheReadingAndLiveStatusAddsNoiseWithinThreeDb) {
  Start({.rssiDbm = -60});
  Send(*rx, "$WS04\r");
  Send(*tx, "$WS05\r");
  at += 10ms;
  EXPECT_EQ(Read(*rx, "0C") & 0xFF, 150);
  EXPECT_EQ(RssiReading(-135), 0);
  EXPECT_EQ(RssiReading(-200), 0);
  EXPECT_EQ(RssiReading(0), 255);
}

TEST(AirPacketTest, ADatagramCarriesThePacketAndNothingElseIsTakenForOne) {
  AirPacket p;
  p.sender = 42;
  p.setup = {.rfHz = 433.2e6, .bitRate = 2e5, .id = {1, 2, 3, 4}, .length = 3, .crc = true};
  p.payload = {7, 8, 9};
  p.start = AirTime(5ms);
  p.end = AirTime(8ms);
  const std::vector<uint8_t> bytes = EncodePacket(p);
  const auto back = DecodePacket(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sender, 42u);
  EXPECT_EQ(back->setup.rfHz, 433.2e6);
  EXPECT_EQ(back->setup.id, p.setup.id);
  EXPECT_EQ(back->payload, p.payload);
  EXPECT_EQ(back->end, p.end);
  EXPECT_TRUE(back->setup.crc);
  EXPECT_FALSE(back->setup.fec);
  for (size_t cut : {size_t{0}, size_t{3}, bytes.size() - 1}) {
    EXPECT_FALSE(DecodePacket({bytes.begin(), bytes.begin() + static_cast<long>(cut)})) << cut;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(DecodePacket(longer));
}

TEST(NamedAirTest, BoardsOnOneNameHearEachOtherAndNotThemselves) {
  const std::string name = "air-test-" + std::to_string(::getpid());
  std::string error;
  auto a = JoinNamedAir(name, error);
  ASSERT_TRUE(a) << error;
  auto b = JoinNamedAir(name, error);
  ASSERT_TRUE(b) << error;
  auto other = JoinNamedAir(name + "-other", error);
  ASSERT_TRUE(other) << error;
  AirPacket p;
  p.payload = {1, 2, 3};
  p.setup.length = 3;
  a->Send(p);
  const auto heard = b->Take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].payload, p.payload);
  EXPECT_TRUE(a->Take().empty());
  EXPECT_TRUE(other->Take().empty());
}

TEST(NamedAirTest, NamesThatAreNoFileNamesAreRefused) {
  for (const char* bad : {"", ".hidden", "a/b", "..", "with space"}) {
    std::string error;
    EXPECT_FALSE(JoinNamedAir(bad, error)) << bad;
    EXPECT_NE(error.find("bad air name"), std::string::npos) << bad;
  }
}

TEST(NamedAirTest, AFolderOpenToOthersIsRefused) {
  const std::string base = ::testing::TempDir() + "/air-perm-" + std::to_string(::getpid());
  ::mkdir(base.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  const std::string top = base + "/rfreg-air-" + std::to_string(::getuid());
  ::mkdir(top.c_str(), 0777);
  ::chmod(top.c_str(), 0777);
  std::string error;
  EXPECT_FALSE(JoinNamedAir("open", error));
  EXPECT_NE(error.find("open to others"), std::string::npos) << error;
  ::chmod(top.c_str(), 0700);
  auto ok = JoinNamedAir("open", error);
  EXPECT_TRUE(ok) << error;
  ok.reset();
  ::unsetenv("XDG_RUNTIME_DIR");
}

// An air of the test's own, in a runtime folder of its own.
class AirFolder : public ::testing::Test {
 protected:
  AirFolder() {
    base = ::testing::TempDir() + "/air-gone-" + std::to_string(::getpid());
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    ::chmod(base.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    top = base + "/rfreg-air-" + std::to_string(::getuid());
    folder = top + "/walk";
  }
  ~AirFolder() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  static AirPacket Packet() {
    AirPacket p;
    p.payload = {1, 2, 3};
    p.setup.length = 3;
    return p;
  }
  size_t Sockets() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }
  std::string base, top, folder;
};

// A board that ends takes only its own socket: the folder stays for the others, who
// keep hearing each other.
TEST_F(AirFolder, TheFolderStaysWhileAnyBoardUsesIt) {
  std::string error;
  auto a = JoinNamedAir("walk", error);
  auto b = JoinNamedAir("walk", error);
  auto c = JoinNamedAir("walk", error);
  ASSERT_TRUE(a && b && c) << error;
  c.reset();
  EXPECT_EQ(Sockets(), 2u);
  a->Send(Packet());
  EXPECT_EQ(b->Take().size(), 1u);
  a.reset();
  b.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// When the folder is removed under running boards, each says so on stderr and joins
// again, and they hear each other once more; where it cannot join again it says that
// it hears no air.
TEST_F(AirFolder, ABoardWhoseSocketIsGoneSaysSoAndJoinsAgain) {
  std::string error;
  auto a = JoinNamedAir("walk", error);
  auto b = JoinNamedAir("walk", error);
  ASSERT_TRUE(a && b) << error;
  std::filesystem::remove_all(folder);

  ::testing::internal::CaptureStderr();
  a->Send(Packet());  // nobody to hear it yet
  EXPECT_TRUE(b->Take().empty());
  a->Send(Packet());
  EXPECT_EQ(b->Take().size(), 1u);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The sockets are named PID.N, N counting the joins: a's before b's.
  std::vector<std::string> sockets;
  for (const auto& e : std::filesystem::directory_iterator(folder)) sockets.push_back(e.path());
  std::sort(sockets.begin(), sockets.end(), [](const std::string& x, const std::string& y) {
    return std::stoi(x.substr(x.rfind('.') + 1)) < std::stoi(y.substr(y.rfind('.') + 1));
  });
  ASSERT_EQ(sockets.size(), 2u);
  std::string expected;
  for (const std::string& socket : sockets) {
    expected += "rfreg-sim: the air socket " + socket +
                " was removed; the board joined the air again and missed what was sent "
                "meanwhile\n";
  }
  EXPECT_EQ(said, expected);

  // A folder the board may not use: it hears no air, and says so once.
  std::filesystem::remove_all(top);
  ASSERT_EQ(::mkdir(top.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(top.c_str(), 0777), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(b->Take().empty());
  EXPECT_TRUE(b->Take().empty());
  const std::string deaf = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(deaf.substr(deaf.find(" is gone")),
            " is gone and cannot be made again, so this board hears no air: the air folder " + top +
                " belongs to another user or is open to others\n");
  EXPECT_EQ(std::count(deaf.begin(), deaf.end(), '\n'), 1) << deaf;
}

}  // namespace
}  // namespace sim
