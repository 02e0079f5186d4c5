// SPDX-License-Identifier: GPL-3.0-or-later
// The link test between two in-process simulated boards on one simulated air, on a
// clock that moves only while a link waits: the packets' air time and the waits for
// it cost no real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/settings_edit.h"
#include "link/sim_link.h"
#include "ops/operations.h"
#include "sim/air.h"
#include "sim/board.h"
#include "tests/support/wait_only_clock.h"

namespace rfreg::testing {
namespace {

// One board: its settings, operations and simulated board.
struct Station {
  std::unique_ptr<sim::Board> board;
  Document document;
  QuietHost host;
  Operations ops{document.panel(), host};
  size_t scanFrames = 0;

  void Edit(const std::string& edit) {
    std::string error;
    ASSERT_TRUE(ApplyEdit(document.panel(), edit, &error)) << error;
  }
  // Frames the board received since the scan, '$' to CR.
  std::vector<std::string> Frames() const {
    auto all = board->FramesReceived();
    return {all.begin() + static_cast<std::ptrdiff_t>(scanFrames), all.end()};
  }
};

class Progress : public LinkTestProgress {
 public:
  int cancelAfter = -1;
  std::vector<PacketRow> rows;
  void Packet(const PacketRow& row, const LinkTestResult&, int) override { rows.push_back(row); }
  bool Cancelled() override {
    return cancelAfter >= 0 && static_cast<int>(rows.size()) >= cancelAfter;
  }
};

class LinkTestTest : public ::testing::Test {
 protected:
  // Both boards on one air, the receiver hearing it with `heard`; both get settings in
  // FIFO mode with CRC on.
  void Connect(sim::AirOptions heard = {}, sim::Options txBoard = {}) {
    txBoard.air.link = air.Join();
    heard.link = air.Join();
    sim::Options rxBoard;
    rxBoard.air = heard;
    Attach(tx, std::move(txBoard), "sim-tx");
    Attach(rx, std::move(rxBoard), "sim-rx");
    for (Station* s : {&tx, &rx}) {
      s->Edit("0F.FMS=1");
      s->Edit("PA0E.CRCS=1");
    }
  }

  void Attach(Station& s, sim::Options options, const std::string& name) {
    s.board = std::make_unique<sim::Board>(std::move(options));
    s.ops.AutoScan({name}, [&](const std::string& port) -> std::unique_ptr<SerialLink> {
      auto link = std::make_unique<SimLink>(*s.board, clock);
      if (!link->Open(port)) return nullptr;
      return link;
    });
    ASSERT_TRUE(s.ops.link().DeviceFound);
    s.scanFrames = s.board->FrameCount();
  }

  LinkTestResult Run(int packets, Progress* progress = nullptr, LinkTestOptions options = {}) {
    Progress own;
    options.packets = packets;
    return tx.ops.LinkTest(rx.ops, options, progress ? *progress : own);
  }

  // The frames of both boards in the order they were sent, each after its board's
  // name, from the first TX FIFO packet on (Load All sends none).
  void Record() {
    for (auto [s, name] : {std::pair{&tx, "tx "}, std::pair{&rx, "rx "}}) {
      s->ops.protocol().SetTrace([this, name](TraceDirection d, const Bytes& b) {
        if (d == TraceDirection::Sent) wire.push_back(name + std::string(b.begin(), b.end()));
      });
    }
  }
  std::vector<std::string> PacketFrames() const {
    const auto first = std::find_if(wire.begin(), wire.end(),
                                    [](const std::string& f) { return f.starts_with("tx $F1"); });
    return {first, wire.end()};
  }

  WaitOnlyClock clock;
  sim::LocalAir air;
  Station tx, rx;
  std::vector<std::string> wire;
};

// The counter payload: the quarters of the TX FIFO as WriteFifoPacket sends them.
std::string TxQuarter(int p) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string frame = "tx $F" + std::to_string(p);
  for (int i = 0; i < 16; ++i) {
    const int b = (p - 1) * 16 + i;
    frame += kDigits[b >> 4];
    frame += kDigits[b & 15];
  }
  return frame + "\r";
}

TEST_F(LinkTestTest, TwoPacketsFollowThePlanFrameForFrame) {
  Connect();
  Record();
  const LinkTestResult r = Run(2);
  ASSERT_TRUE(r.Complete()) << r.failure;
  const std::vector<std::string> received = {"rx $S2\r",   "rx $WS04\r", "tx $S1\r", "tx $WS05\r",
                                             "rx $RC0F\r", "rx $RC0C\r", "rx $RF\r", "rx $F5\r",
                                             "rx $F6\r",   "rx $F7\r",   "rx $F8\r"};
  // The payload goes to the TX FIFO once: the second packet sends none.
  std::vector<std::string> golden = {TxQuarter(1), TxQuarter(2), TxQuarter(3), TxQuarter(4),
                                     "tx $WF\r"};
  golden.insert(golden.end(), received.begin(), received.end());
  golden.insert(golden.end(), received.begin(), received.end());
  EXPECT_EQ(PacketFrames(), golden);

  EXPECT_EQ(r.sent, 2);
  EXPECT_EQ(r.received, 2);
  EXPECT_EQ(r.crcErrors, 0);
  EXPECT_EQ(r.missed, 0);
  EXPECT_EQ(r.bitErrors, 0);
  EXPECT_EQ(r.bitsReceived, 2 * 64 * 8);
  // -90 dBm reads 90, the simulated board's RSSI scale.
  EXPECT_EQ(r.RssiMin(), 90);
  EXPECT_EQ(r.RssiMax(), 90);
  // What the receiving chip really got, and where it went afterwards.
  std::vector<uint8_t> counter(64);
  for (size_t i = 0; i < counter.size(); ++i) counter[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(rx.board->RxFifo(), counter);
  EXPECT_EQ(rx.board->StrobeState(), 2);  // back in Standby with the packet
  EXPECT_EQ(tx.ops.panel().Status(), "Link test Completed");
  EXPECT_EQ(tx.ops.panel().Log(),
            "Link test: 2 sent, 2 received, 0 with CRC errors, 0 damaged, 0 missed\r\n"
            "PER 0.0000 (95% interval 0.0000 to 0.6576)\r\n"
            "BER 0 (0 bit errors in 1024 bits)\r\n"
            "RSSI mean 90.0, min 90, max 90\r\n");
}

TEST_F(LinkTestTest, AMissedPacketStopsTheReceiverInsteadOfReadingIt) {
  Connect({.loss = 1});
  Record();
  const LinkTestResult r = Run(1);
  ASSERT_TRUE(r.Complete()) << r.failure;
  const std::vector<std::string> golden = {TxQuarter(1), TxQuarter(2), TxQuarter(3), TxQuarter(4),
                                           "tx $WF\r",   "rx $S2\r",   "rx $WS04\r", "tx $S1\r",
                                           "tx $WS05\r", "rx $RC0F\r", "rx $WS02\r"};
  EXPECT_EQ(PacketFrames(), golden);
  EXPECT_EQ(r.missed, 1);
  ASSERT_EQ(r.packets.size(), 1u);
  EXPECT_EQ(r.packets[0].result, PacketResult::Missed);
  EXPECT_FALSE(r.packets[0].rssi);
  EXPECT_EQ(rx.board->StrobeState(), 2);
}

TEST_F(LinkTestTest, ShortPacketsMoveOnlyTheQuartersTheyFill) {
  Connect();
  for (Station* s : {&tx, &rx}) s->Edit("PA0D.FEP=19");  // 20 bytes: two quarters
  Record();
  const LinkTestResult r = Run(1);
  ASSERT_TRUE(r.Complete()) << r.failure;
  const std::vector<std::string> frames = PacketFrames();
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                          [](const std::string& f) { return f.starts_with("tx $F"); }),
            2);
  EXPECT_EQ(frames.back(), "rx $F6\r");
  EXPECT_EQ(r.bitsReceived, 20 * 8);
}

TEST_F(LinkTestTest, RandomPayloadsGoToTheFifoEveryPacketAndArriveIntact) {
  Connect();
  Record();
  const LinkTestResult r = Run(3, nullptr, {.payload = PayloadKind::Random, .seed = 7});
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "tx $WF\r"), 3);
  EXPECT_EQ(r.received, 3);
  EXPECT_EQ(r.bitErrors, 0);
  EXPECT_NE(PacketPayload({.payload = PayloadKind::Random, .seed = 7}, 1, 64),
            PacketPayload({.payload = PayloadKind::Random, .seed = 7}, 2, 64));
}

TEST_F(LinkTestTest, TheFifoDataTheUserLoadedIsTheirsAgainAfterTheTest) {
  Connect();
  std::array<uint8_t, 64> loaded{};
  loaded.fill(0xA5);  // as "Load File ..." would have set it for "Write to Tx FIFO"
  tx.ops.protocol().TxFifoData = loaded;
  Record();
  const LinkTestResult r = Run(2);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(PacketFrames().front(), TxQuarter(1));  // the packets carried the counter
  EXPECT_EQ(tx.ops.protocol().TxFifoData, loaded);
}

// In-process air: 2000 packets over the pty take minutes at 57600 baud.
TEST_F(LinkTestTest, LossOfFivePercentOverTwoThousandPacketsLiesInTheInterval) {
  Connect({.loss = 0.05, .seed = 1});
  const LinkTestResult r = Run(2000);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(r.sent, 2000);
  EXPECT_EQ(r.received + r.missed, 2000);
  EXPECT_EQ(r.crcErrors, 0);
  const auto per = r.Per();
  ASSERT_TRUE(per);
  EXPECT_LE(per->low, 0.05);
  EXPECT_GE(per->high, 0.05);
  EXPECT_GT(r.missed, 0);
}

TEST_F(LinkTestTest, BitErrorsShowAsCrcErrorsAndABitErrorRateNearTheOneSet) {
  Connect({.ber = 0.002, .seed = 3});
  const LinkTestResult r = Run(300);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(r.missed, 0);
  EXPECT_GT(r.crcErrors, 0);
  ASSERT_TRUE(r.Ber());
  EXPECT_NEAR(*r.Ber(), 0.002, 0.0004);
  // CRC on: a packet with a wrong payload bit never passes as good.
  for (const PacketRow& p : r.packets) {
    if (p.bitErrors > 0) {
      EXPECT_EQ(p.result, PacketResult::Crc) << p.index;
    }
  }
}

// CRC off: the receiver flags nothing, and the payload read back is all that tells a
// wrong bit. Such packets are damaged, not good, and count in the PER.
TEST_F(LinkTestTest, BitErrorsWithoutACrcFlagAreDamagedPackets) {
  Connect({.ber = 0.002, .seed = 3});
  for (Station* s : {&tx, &rx}) s->Edit("PA0E.CRCS=0");
  const LinkTestResult r = Run(100);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(r.crcErrors, 0);
  int damaged = 0;
  for (const PacketRow& p : r.packets) {
    EXPECT_EQ(p.result, p.bitErrors > 0 ? PacketResult::Damaged : PacketResult::Ok) << p.index;
    damaged += p.result == PacketResult::Damaged ? 1 : 0;
  }
  EXPECT_GT(damaged, 20);
  EXPECT_EQ(r.damaged, damaged);
  EXPECT_EQ(r.received, 100);
  ASSERT_TRUE(r.Per());
  EXPECT_EQ(r.Per()->value, damaged / 100.0);
  // The last packet's bit errors are those of what the receiving chip holds.
  int last = 0;
  for (size_t i = 0; i < 64; ++i) {
    last += std::popcount(static_cast<unsigned>(rx.board->RxFifo()[i] ^ i));
  }
  EXPECT_EQ(r.packets.back().bitErrors, last);
  EXPECT_EQ(LinkTestCsv(r).find(",crc,"), std::string::npos);
}

// No error (or no success) puts the bound at 0 (1) itself, not a rounding away from it.
TEST(WilsonIntervalTest, TheBoundsOfNoneAndAllAreExact) {
  for (const int n : {1, 2, 3, 7, 10, 100, 1000, 2000, 12345}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(WilsonInterval(0, n)->low, 0.0);
    EXPECT_EQ(WilsonInterval(n, n)->high, 1.0);
    EXPECT_GT(WilsonInterval(1, n)->low, 0.0);
  }
}

struct Mismatch {
  const char* name;
  const char* edit;  // on the receiver only
};

class LinkMismatchTest : public LinkTestTest, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(LinkMismatchTest, AReceiverSetUpDifferentlyMissesEveryPacket) {
  Connect();
  rx.Edit(GetParam().edit);
  const LinkTestResult r = Run(5);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(r.missed, 5);
  EXPECT_EQ(r.received, 0);
  ASSERT_TRUE(r.Per());
  EXPECT_EQ(r.Per()->value, 1.0);
  EXPECT_FALSE(r.Ber());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LinkMismatchTest,
    ::testing::Values(Mismatch{"Frequency", "RF_freq_0=434.2"}, Mismatch{"DataRate", "00.SDR=1"},
                      Mismatch{"IdCode", "Text_IDcode_7=55"}, Mismatch{"Length", "PA0D.FEP=31"},
                      Mismatch{"Crc", "PA0E.CRCS=0"}, Mismatch{"Fec", "PA0E.FECS=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTestTest, AFrequencyWithinHalfTheIfBandwidthIsHeard) {
  Connect();
  rx.Edit("RF_freq_0=433.22");  // 20 kHz off, the 50 kHz filter's half is 25
  const LinkTestResult r = Run(2);
  ASSERT_TRUE(r.Complete()) << r.failure;
  EXPECT_EQ(r.received, 2);
}

struct Refusal {
  const char* name;
  const char* edit;
  const char* message;
};

class LinkRefusalTest : public LinkTestTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LinkRefusalTest, SettingsThatCannotCarryPacketsSendNoFrame) {
  Connect();
  rx.Edit(GetParam().edit);
  const LinkTestResult r = Run(10);
  EXPECT_EQ(r.refusal, GetParam().message);
  EXPECT_FALSE(r.Complete());
  EXPECT_EQ(r.sent, 0);
  EXPECT_TRUE(tx.Frames().empty());
  EXPECT_TRUE(rx.Frames().empty());
  EXPECT_EQ(tx.ops.panel().Status(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LinkRefusalTest,
    ::testing::Values(
        Refusal{"DirectMode", "0F.FMS=0",
                "Receiver settings cannot carry packets: FMS (0F) is Direct mode; the link test "
                "needs FIFO mode (FMS = 1)"},
        Refusal{"InfiniteLength", "0D.INFS=1",
                "Receiver settings cannot carry packets: INFS (0D) is 1, infinite length; the "
                "link test needs a fixed length (INFS = 0)"},
        Refusal{"LongerThanTheFifo", "PA0A.FEP=1",
                "Receiver settings cannot carry packets: FEP (PA0A, PA0D) is 319, 320 bytes; the "
                "FIFO holds 64 (FEP at most 63)"},
        Refusal{"TrxByRegister", "0F.TRER=1",
                "Receiver settings cannot carry packets: TRER (0F) is 1; the link test drives TX "
                "and RX by strobes (TRER = 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTestTest, TheStartUpSettingsAreRefusedForDirectMode) {
  Attach(tx, {}, "sim-tx");
  Attach(rx, {}, "sim-rx");
  const LinkTestResult r = Run(1);
  EXPECT_EQ(r.refusal,
            "Transmitter settings cannot carry packets: FMS (0F) is Direct mode; the link test "
            "needs FIFO mode (FMS = 1)");
  EXPECT_TRUE(tx.Frames().empty());
}

TEST_F(LinkTestTest, ATransmitterThatHangsUpEndsTheTestWithWhatWasCounted) {
  // The scan is 2 frames, Load All 89, the payload 5 and each packet 2 on the
  // transmitter: it answers the TX FIFO pointer reset of packet 3, then goes away.
  sim::Options hangs;
  hangs.disconnectAfter = 2 + 89 + 5 + 2 * 2 + 1;
  Connect({}, std::move(hangs));
  const LinkTestResult r = Run(10);
  EXPECT_FALSE(r.Complete());
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.sent, 2);
  EXPECT_EQ(r.received, 2);
  EXPECT_EQ(r.packets.size(), 2u);
  EXPECT_EQ(r.failure,
            "Link test stopped at packet 3 of 10: the transmitter (sim-tx) went away at the TX "
            "strobe");
  EXPECT_EQ(tx.ops.LastResult(), OpResult::Failed);
  // The counts so far stay in the log beside the reason.
  EXPECT_NE(tx.ops.panel().Log().find("Link test: 2 sent, 2 received"), std::string::npos);
  EXPECT_NE(tx.ops.panel().Log().find(r.failure), std::string::npos);
}

TEST_F(LinkTestTest, CancelKeepsThePacketsCountedSoFar) {
  Connect();
  Progress progress;
  progress.cancelAfter = 3;
  const LinkTestResult r = Run(50, &progress);
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(r.failure.empty());
  EXPECT_EQ(r.sent, 3);
  EXPECT_EQ(progress.rows.size(), 3u);
  EXPECT_EQ(tx.ops.LastResult(), OpResult::Cancelled);
  EXPECT_EQ(tx.ops.panel().Status(), "Link test stopped");
}

TEST(LinkTestArithmetic, WilsonIntervalsOfKnownCases) {
  struct Case {
    int errors, trials;
    double low, high;
  };
  // Worked by hand from the score interval with z = 1.96.
  for (const Case& c : {Case{0, 10, 0.0, 0.2775}, Case{5, 100, 0.0215, 0.1118},
                        Case{100, 2000, 0.0413, 0.0604}, Case{10, 10, 0.7225, 1.0}}) {
    const auto p = WilsonInterval(c.errors, c.trials);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->low, c.low, 5e-4) << c.errors << "/" << c.trials;
    EXPECT_NEAR(p->high, c.high, 5e-4) << c.errors << "/" << c.trials;
  }
  EXPECT_FALSE(WilsonInterval(0, 0));
}

TEST(LinkTestArithmetic, AirTimeAndWaitFollowTheSettings) {
  Document d;
  std::string error;
  ASSERT_TRUE(ApplyEdit(d.panel(), "PA0E.CRCS=1", &error));
  // 12.8 MHz / 64 = 200 kbit/s; 2 bytes preamble, 4 ID, 64 payload, 2 CRC: 576 bits.
  LinkSettings s = LinkSettingsOf(d.panel());
  EXPECT_EQ(s.length, 64);
  EXPECT_EQ(s.airTime.count(), 2880);
  EXPECT_EQ(s.wait.count(), 2880 + 288 + 1000);
  ASSERT_TRUE(ApplyEdit(d.panel(), "00.SDR=1", &error));
  ASSERT_TRUE(ApplyEdit(d.panel(), "PA0E.FECS=1", &error));
  // Half the rate; payload and CRC coded 7 for 4: 48 + 924 bits at 100 kbit/s.
  s = LinkSettingsOf(d.panel());
  EXPECT_EQ(s.airTime.count(), 9720);
}

}  // namespace
}  // namespace rfreg::testing
