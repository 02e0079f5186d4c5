// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli link-test between two rfreg-sim boards on ptys that share one simulated
// air, with the settings of tests/e2e/fifo_crc.cfg (FIFO mode, CRC on).
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/e2e/e2e_harness.h"

namespace rfreg::testing {
namespace {

// An air name of this test alone: tests run side by side.
std::string AirName() {
  // The process id keeps names apart between test programs running side by side, and the counter
  // keeps them apart between calls in one process, so pid 4242 gives "e2e-4242-0", then
  // "e2e-4242-1".
  static int count = 0;
  return "e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

std::vector<std::string> OnAir(const std::string& air, std::vector<std::string> options = {}) {
  // The air options go in front of any caller options, so both boards of a test share the named
  // air and each gets --no-pace.
  options.insert(options.begin(), {"--air", air, "--no-pace"});
  return options;
}

CliRun LinkTest(const SimBoard& tx, const SimBoard& rx, std::vector<std::string> args) {
  // The subcommand and the two ports go first, so callers pass only settings and counts; tx and rx
  // must be different boards, since the CLI refuses one port for both ends with exit 2.
  args.insert(args.begin(), {"link-test", "--tx", tx.Link(), "--rx", rx.Link()});
  return RunCli(args);
}

// "--config FIXTURE" with `edits` made by rfreg-cli set, in `dir`.
std::string EditedFixture(const std::string& dir, const std::vector<std::string>& edits) {
  // The copy always lands in edited.cfg inside `dir`, so a second call on the same folder
  // overwrites the first; the tests here pass a board's own folder.
  const std::string path = dir + "/edited.cfg";
  std::vector<std::string> args = {"set", RFREG_LINK_FIXTURE};
  args.insert(args.end(), edits.begin(), edits.end());
  args.insert(args.end(), {"-o", path});
  const CliRun run = RunCli(args);
  // EXPECT rather than ASSERT: a failed set is recorded but the path is still returned, and the
  // link test then runs on whatever that file holds.
  EXPECT_EQ(run.code, 0) << run.err;
  return path;
}

// Loss is set on the receiver alone, so the transmitter's side is untouched and every missed
// packet comes from the air.
TEST(LinkTestCli, FivePercentLossOverTwoThousandPacketsGivesAnIntervalHoldingIt) {
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air, {"--air-loss", "0.05", "--air-seed", "1"}));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const CliRun run =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "2000", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["sent"], 2000);
  EXPECT_EQ(j["crc_errors"], 0);
  // With no CRC errors, every packet sent ends either received or missed, so the two counts add up
  // to the 2000 sent.
  EXPECT_EQ(j["received"].get<int>() + j["missed"].get<int>(), 2000);
  // The interval must hold the configured 5% loss itself, not just the measured rate.
  EXPECT_LE(j["per_low"].get<double>(), 0.05);
  EXPECT_GE(j["per_high"].get<double>(), 0.05);
  EXPECT_EQ(j["packets"].size(), 2000u);
  // No progress line off a terminal.
  EXPECT_EQ(run.err.find("packet "), std::string::npos) << run.err;
}

TEST(LinkTestCli, TheJsonHasTheKeysAndTheTextTheSummary) {
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const CliRun json =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "3", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // ordered_json keeps the keys in the order the CLI printed them, whereas plain json would sort
  // them, so the key order checked here is the CLI's own.
  const auto j = nlohmann::ordered_json::parse(json.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"sent", "received", "crc_errors", "damaged", "missed",
                                            "per", "per_low", "per_high", "bit_errors", "ber",
                                            "rssi_mean", "rssi_min", "rssi_max", "packets"}));
  std::vector<std::string> rowKeys;
  for (const auto& [key, value] : j["packets"][0].items()) rowKeys.push_back(key);
  EXPECT_EQ(rowKeys, (std::vector<std::string>{"index", "result", "bit_errors", "rssi", "ms"}));
  // Packet indexes start at 1: the third row, packets[2], carries index 3.
  EXPECT_EQ(j["packets"][2]["index"], 3);
  EXPECT_EQ(j["packets"][2]["result"], "ok");
  // The RSSI mean is exactly 90.0 on an air with no faults; the CSV row below shows the same RSSI
  // of 90.
  EXPECT_EQ(j["rssi_mean"], 90.0);

  const std::string csv = tx.Dir() + "/packets.csv";
  const CliRun text =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "2", "--csv", csv});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "Link test: 2 sent, 2 received, 0 with CRC errors, 0 damaged, 0 missed");
  const std::string rows = ReadText(csv);
  // CSV rows end in CRLF, and the header is compared together with its terminator.
  EXPECT_EQ(rows.substr(0, rows.find("\r\n") + 2), "index,result,bit_errors,rssi,ms\r\n");
  // Only the first 10 characters of the first data row, "1,ok,0,90,", are compared, because the ms
  // column that follows varies from run to run.
  EXPECT_EQ(rows.substr(rows.find("\r\n") + 2, 10), "1,ok,0,90,");
}

// A link another user planted in a shared folder is not followed by --csv: the test
// runs, the CSV is refused naming the link, and the file it points to stays.
TEST(LinkTestCli, CsvRefusesALinkPlantedInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another owner";
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const std::string shared = tx.Dir() + "/shared";
  // mkdir's mode is masked by the umask, so chmod then sets the world-writable, sticky 01777 for
  // certain.
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string precious = tx.Dir() + "/precious.conf";
  std::ofstream(precious) << "precious";
  const std::string planted = shared + "/packets.csv";
  ASSERT_EQ(::symlink(precious.c_str(), planted.c_str()), 0);
  // The link is given a user id other than root's; a gid of -1 leaves its group unchanged.
  ASSERT_EQ(::lchown(planted.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  const CliRun run =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "2", "--csv", planted});
  // The exit is 2 even though the packets themselves were carried.
  EXPECT_EQ(run.code, 2);
  // After the boards' "Device Detected" lines:
  EXPECT_EQ(run.err.substr(run.err.find("rfreg-cli: ")),
            "rfreg-cli: Cannot write \"" + planted + "\": " + planted +
                " is a link owned by another user in a shared folder, so it was not "
                "followed; nothing was written\n");
  EXPECT_EQ(ReadText(precious), "precious");
}

TEST(LinkTestCli, AReceiverOnAnotherChannelMissesEveryPacket) {
  struct Case {
    const char* name;
    const char* edit;
  };
  // Each case edits only the receiver's settings and gets its own air and boards, so no case sees
  // another's traffic.
  for (const Case& c : {Case{"frequency", "RF_freq_0=434.2"}, Case{"data rate", "00.SDR=3"},
                        Case{"ID code", "Text_IDcode_6=AA"}}) {
    const std::string air = AirName();
    SimBoard tx(OnAir(air));
    SimBoard rx(OnAir(air));
    ASSERT_TRUE(tx.Ready() && rx.Ready());
    const CliRun run = LinkTest(tx, rx,
                                {"--tx-config", RFREG_LINK_FIXTURE, "--rx-config",
                                 EditedFixture(rx.Dir(), {c.edit}), "--packets", "20", "--json"});
    // Exit 0 even when every packet is missed: a link test that runs to the end succeeds whatever
    // its PER.
    ASSERT_EQ(run.code, 0) << c.name << ": " << run.err;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["missed"], 20) << c.name;
    EXPECT_EQ(j["per"], 1.0) << c.name;
    // With no packet received there is no RSSI or BER to report, so both are null rather than 0.
    EXPECT_TRUE(j["rssi_mean"].is_null()) << c.name;
    EXPECT_TRUE(j["ber"].is_null()) << c.name;
  }
}

TEST(LinkTestCli, BitErrorsOnTheAirGiveCrcErrorsAndTheirRate) {
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air, {"--air-ber", "0.002", "--air-seed", "5"}));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const CliRun run =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "300", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["missed"], 0);
  // With a bit error rate of 0.002, more than 50 of the 300 packets must fail their CRC, and the
  // measured BER must land within 0.0004 of the rate set.
  EXPECT_GT(j["crc_errors"].get<int>(), 50);
  EXPECT_NEAR(j["ber"].get<double>(), 0.002, 0.0004);
}

// With CRC off the receiver flags nothing: the packets whose payload came back with a
// wrong bit are damaged, and the PER counts them. Without an error the interval's low
// end is 0 itself.
TEST(LinkTestCli, BitErrorsWithoutACrcFlagAreDamagedPackets) {
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air, {"--air-ber", "0.002", "--air-seed", "5"}));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  // The edited file is given as --config, so CRC is off at both ends.
  const std::string noCrc = EditedFixture(rx.Dir(), {"PA0E.CRCS=0"});
  const CliRun run = LinkTest(tx, rx, {"--config", noCrc, "--packets", "100", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["crc_errors"], 0);
  EXPECT_EQ(j["missed"], 0);
  int damaged = 0;
  for (const auto& p : j["packets"]) {
    // Each packet's result follows from its bit errors alone: any wrong bit makes it "damaged",
    // none makes it "ok".
    EXPECT_EQ(p["result"], p["bit_errors"].get<int>() > 0 ? "damaged" : "ok") << p;
    damaged += p["result"] == "damaged" ? 1 : 0;
  }
  EXPECT_GT(damaged, 20);
  EXPECT_EQ(j["damaged"], damaged);
  // Nothing is missed, so the PER is the damaged count over 100 exactly.
  EXPECT_EQ(j["per"], damaged / 100.0);
  EXPECT_GT(j["per_low"].get<double>(), 0);

  // A third board on the same air, without bit errors, receives from the same transmitter.
  SimBoard clean(OnAir(air));
  ASSERT_TRUE(clean.Ready());
  const CliRun intact = LinkTest(tx, clean, {"--config", noCrc, "--packets", "3", "--json"});
  ASSERT_EQ(intact.code, 0) << intact.err;
  const auto k = nlohmann::json::parse(intact.out);
  EXPECT_EQ(k["damaged"], 0);
  // dump() tells the float 0.0 apart from the integer 0, which would print as "0".
  EXPECT_EQ(k["per_low"].dump(), "0.0");
}

TEST(LinkTestCli, ATransmitterThatHangsUpEndsTheTestWithPartialCountsAndExit1) {
  const std::string air = AirName();
  // Scan 2, Load All 89, payload 5, then 2 frames a packet: gone after packet 4's TX
  // FIFO pointer reset.
  SimBoard tx(OnAir(air, {"--disconnect-after", std::to_string(2 + 89 + 5 + 2 * 3 + 1)}));
  SimBoard rx(OnAir(air));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  const CliRun run =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--packets", "10", "--json"});
  // Even with exit 1, the partial counts are still printed as JSON on stdout.
  EXPECT_EQ(run.code, 1);
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["sent"], 3);
  EXPECT_EQ(j["received"], 3);
  EXPECT_EQ(j["packets"].size(), 3u);
  EXPECT_NE(run.err.find("Link test stopped at packet 4 of 10: the transmitter (" + tx.Link() +
                         ") went away at the TX strobe"),
            std::string::npos)
      << run.err;
  // The receiver got its strobes for packet 4 and no read after them.
  const auto frames = rx.Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[frames.size() - 2], "$S2\r");
  EXPECT_EQ(frames.back(), "$WS04\r");
}

TEST(LinkTestCli, SettingsInDirectModeAreRefusedBeforeAnyFrame) {
  const std::string air = AirName();
  SimBoard tx(OnAir(air));
  SimBoard rx(OnAir(air));
  ASSERT_TRUE(tx.Ready() && rx.Ready());
  // Without a --config, the transmitter's settings are in Direct mode, and the test is refused
  // before either board receives a frame.
  const CliRun run = LinkTest(tx, rx, {"--packets", "5"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "rfreg-cli: Transmitter settings cannot carry packets: FMS (0F) is Direct mode; the "
            "link test needs FIFO mode (FMS = 1)\n");
  EXPECT_TRUE(tx.Frames().empty());
  EXPECT_TRUE(rx.Frames().empty());

  // Usage errors: two settings for one board, one board for both ends.
  const CliRun both =
      LinkTest(tx, rx, {"--config", RFREG_LINK_FIXTURE, "--tx-config", RFREG_LINK_FIXTURE});
  EXPECT_EQ(both.code, 2);
  const CliRun same =
      RunCli({"link-test", "--tx", tx.Link(), "--rx", tx.Link(), "--config", RFREG_LINK_FIXTURE});
  EXPECT_EQ(same.code, 2);
  EXPECT_NE(same.err.find("same port"), std::string::npos) << same.err;
  // Neither usage error sends a frame to the board.
  EXPECT_TRUE(tx.Frames().empty());
}

}  // namespace
}  // namespace rfreg::testing
