// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli's status, init-rf --json and sweep against rfreg-sim on a pty.
#include <nlohmann/json.hpp>
#include <regex>

#include "e2e_harness.h"

namespace rfreg::testing {
namespace {

// Splits on '\n', keeping empty lines inside the text, while a final newline adds no empty last
// element: "a\n\nb\n" gives a, empty, b, as `at` goes 0, 2, 3, then 5 and the loop stops.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// The chip keeps its calibration results between runs of rfreg-cli: the status read
// after Init. RF shows them beside the settings read back.
TEST(ChipViewCli, StatusJsonAfterInitRf) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  // The single-board JSON ends with its result record as the last member, checked as a string
  // suffix before any parsing.
  const CliRun init = board.Cli({"init-rf", "--json"});
  EXPECT_EQ(init.code, 0) << init.err;
  // The record is the board object's "result", as with --each.
  const std::string record =
      "{\"rf_mhz\":433.2,\"fb\":8,\"fbcf\":0,\"vcb\":9,\"vccf\":0,\"vb\":[1],\"vbcf\":0,"
      "\"rlm\":60,\"rhm\":140,\"ok\":true}";
  EXPECT_TRUE(init.out.ends_with(",\"result\":" + record + "}\n")) << init.out;
  // The same run through --each on the board's link must give the same top-level keys and the same
  // result record.
  const CliRun each = RunCli({"init-rf", "--json", "--each", "--port", board.Link()});
  EXPECT_EQ(each.code, 0) << each.err;
  const nlohmann::json alone = nlohmann::json::parse(init.out);
  const nlohmann::json many = nlohmann::json::parse(each.out);
  // nlohmann::json objects iterate in sorted key order, so these vectors compare the key sets as
  // sorted lists.
  std::vector<std::string> aloneKeys, manyKeys;
  for (const auto& [key, value] : alone.items()) aloneKeys.push_back(key);
  for (const auto& [key, value] : many.items()) manyKeys.push_back(key);
  EXPECT_EQ(aloneKeys, (std::vector<std::string>{"log", "ok", "port", "result", "status"}));
  EXPECT_EQ(manyKeys, aloneKeys);
  EXPECT_EQ(many.at("result"), nlohmann::json::parse(record));
  EXPECT_EQ(alone.at("port"), board.Link());
  const CliRun status = board.Cli({"status", "--json"});
  EXPECT_EQ(status.code, 0) << status.err;
  // Read in a later CLI run, the status still holds the record's calibration values: FB 8 and VB 1
  // in 0E, VCB 9 in PA0A, RLM 60 and RHM 140 in PA03.
  EXPECT_EQ(
      status.out,
      "{\"time_ms\":0,\"registers\":{"
      "\"00\":{\"CSC[2:0]\":0,\"GRC[4:0]\":4,\"GRS\":0,\"SDR[6:0]\":0},"
      "\"03\":{\"MC[14:0]\":0,\"AFC\":0},"
      "\"0B\":{\"ADCO[8:0]\":11},"
      "\"0C\":{\"ADC[7:0]\":0,\"VBD[9:8]\":0,\"TREM\":0,\"TRSM\":0,\"PLLEM\":0,\"XEM\":1,\"PWR\":1}"
      ","
      "\"0E\":{\"FB[3:0]\":8,\"FBCF\":0,\"VB[2:0]\":1,\"VBCF\":0,\"DVT[1:0]\":0,\"FCD[4:0]\":0},"
      "\"0F\":{\"ADCM\":0,\"FBC\":0,\"VBC\":0,\"TRER\":0,\"TRSR\":0,\"PLLE\":0,\"CER\":0,\"FMS\":0,"
      "\"FMT\":0,\"CRCF\":0,\"FECF\":0,\"VCC\":0,\"RSSC\":0,\"CCER\":0,\"WWSE\":0},"
      "\"PA01\":{\"RCO[9:0]\":0,\"VBD\":0,\"BODF\":0},"
      "\"PA03\":{\"RLM[7:0]\":60,\"RHM[7:0]\":140},"
      "\"PA06\":{\"MGC[1:0]\":0,\"LGC[1:0]\":0},"
      "\"PA07\":{\"IGC[1:0]\":0,\"MHC[1:0]\":0,\"LHC[1:0]\":0},"
      "\"PA0A\":{\"VCB[3:0]\":9,\"VCCF\":0},"
      "\"PA0B\":{\"IPL[7:0]\":0,\"FPL[3:0]\":0},"
      "\"PA0C\":{\"IPH[7:0]\":0,\"FPH[3:0]\":0},"
      "\"PA0F\":{\"ENCAL\":0,\"NUMH[11:0]\":0},"
      "\"PB00\":{\"ID[15:0]\":55},"
      "\"PB03\":{\"ESRKS\":0,\"RCR[3:0]\":0,\"VPOAK\":0,\"ARTEF\":0},"
      "\"PB05\":{\"FCF\":0,\"FC1BTX\":0},"
      "\"PB06\":{\"LENGTH[13:0]\":0},"
      "\"PB08\":{\"RXCCM_ON\":0,\"TXCCM_ON\":0,\"CCM_FAIL\":0,\"CCM_OK\":0},"
      "\"PB0B\":{\"RXPACKET[15:0]\":0},"
      "\"PB0D\":{\"RF_CMD[6:0]\":0,\"RF_FLAG\":0,\"RF_CMD_SEL[1:0]\":0},"
      "\"PB0F\":{\"DCOUT\":0}}}\n");

  const CliRun text = board.Cli({"status"});
  EXPECT_EQ(text.code, 0) << text.err;
  const auto lines = Lines(text.out);
  // The text form has one REGISTER NAME=value line per field of the JSON above, in the same order:
  // 70 fields, and the 4, 2, 1, 7, 6, 15 and 3 fields of 00 through PA01 put PA03's RLM at index
  // 38.
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines.front(), "00 CSC[2:0]=0");
  EXPECT_EQ(lines[38], "PA03 RLM[7:0]=60");
  EXPECT_EQ(lines.back(), "PB0F DCOUT=0");
}

TEST(ChipViewCli, WatchPrintsOneJsonLinePerReadOnTheLiveBoard) {
  // Three reads give exactly three JSON lines, each starting with time_ms, the first at 0.
  SimBoard board({"--live-status"});
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"status", "--json", "--watch", "10", "--count", "3"});
  EXPECT_EQ(run.code, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 11), "{\"time_ms\":") << line;
  EXPECT_EQ(lines[0].substr(0, 13), "{\"time_ms\":0,");
}

// Watched text lines start with the wall-clock time of their read; the lines of one
// read share it.
TEST(ChipViewCli, WatchTextLinesCarryTheTimeOfTheirRead) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"status", "--watch", "10", "--count", "2"});
  EXPECT_EQ(run.code, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 141u);  // two reads of 70 lines and the empty line between
  EXPECT_EQ(lines[70], "");
  // A line is a 12-character clock time HH:MM:SS.mmm, a space, the register (two hex digits, or PA
  // or PB and two), then one field with a decimal value.
  const std::regex timed(
      R"(^([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.[0-9]{3}) ([0-9A-F]{2}|P[AB][0-9A-F]{2}) \S+=[0-9]+$)");
  std::vector<std::string> times;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 70) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, timed)) << lines[i];
    // The stamp is taken at the first line of each read, 0 and 71; every line must then equal the
    // latest one, so all lines of a read share one stamp.
    if (i == 0 || i == 71) times.push_back(m[1]);
    EXPECT_EQ(m[1], times.back()) << lines[i];
  }
  // substr(12) drops the 12-character stamp, leaving the space and each read's first field.
  EXPECT_EQ(lines[0].substr(12), " 00 CSC[2:0]=0");
  EXPECT_EQ(lines[71].substr(12), " 00 CSC[2:0]=0");
}

TEST(ChipViewCli, FailedReadEndsWithExitOne) {
  // The fault refuses the read of 0C, the fourth register listed, inside the first read; since
  // nothing is printed, the watch ends there though --count asks for 3, and stderr names the
  // failed register.
  SimBoard board({"--fault", "nak:RC:4"});
  ASSERT_TRUE(board.Ready());
  const CliRun run = board.Cli({"status", "--watch", "10", "--count", "3"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");  // a reading cut short is not printed
  EXPECT_NE(run.err.find("rfreg-cli: Read Control Register Fail\n"
                         "rfreg-cli: Watching stopped: reading 0C failed\n"),
            std::string::npos)
      << run.err;
}

// Five runs from 470 to 510 MHz in steps of 10, one line each, VB always with three values.
TEST(ChipViewCli, SweepAcrossTheBandPrintsThreeValueVcoBankLines) {
  const struct {
    std::vector<std::string> simOptions;
    int code;
    std::string out;
  } cases[] = {
      {{},
       0,
       "470 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=4,0,0 VBCF=0 RLM=60 RHM=140 OK\n"
       "480 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "490 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "500 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "510 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"},
      // The bank fails at integer part 36: only the single-point run at 470 MHz.
      {{"--cal-fail", "vb@36"},
       1,
       "470 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=4,0,0 VBCF=1 RLM=60 RHM=140 Calibration Error\n"
       "480 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "490 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "500 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"
       "510 MHz: FB=8 FBCF=0 VCB=9 VCCF=0 VB=5,6,7 VBCF=0 RLM=60 RHM=140 OK\n"},
  };
  // With vb@36 only 470 MHz fails: 470 / 12.8 = 36.7 has integer part 36, while 480 / 12.8 = 37.5.
  // One failed record makes the exit code 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SimBoard board(c.simOptions);
    ASSERT_TRUE(board.Ready());
    const CliRun run = board.Cli({"sweep", "--from", "470", "--to", "510", "--step", "10"});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.out);
    // No error box per run: the records say which failed.
    EXPECT_EQ(run.err.find("Calibration Error"), std::string::npos) << run.err;
  }
}

TEST(ChipViewCli, SweepJsonAndItsUsageErrors) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  // The JSON sweep prints one record per line, rf_mhz with .0 even for whole frequencies and VB as
  // a list.
  const CliRun json =
      board.Cli({"sweep", "--from", "2400", "--to", "2416", "--step", "16", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"rf_mhz\":2400.0,\"fb\":8,\"fbcf\":0,\"vcb\":9,\"vccf\":0,\"vb\":[3],\"vbcf\":0,"
            "\"rlm\":60,\"rhm\":140,\"ok\":true}\n"
            "{\"rf_mhz\":2416.0,\"fb\":8,\"fbcf\":0,\"vcb\":9,\"vccf\":0,\"vb\":[4],\"vbcf\":0,"
            "\"rlm\":60,\"rhm\":140,\"ok\":true}\n");
  // A start above the end is a usage error: exit 2, empty stdout and only the message on stderr.
  const CliRun bad = board.Cli({"sweep", "--from", "510", "--to", "470", "--step", "10"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "rfreg-cli: the end frequency is below the start\n");
}

// A run that ended before its results (the reset not answered here) read no number:
// the text leaves them out and the JSON has null, as the history shows them empty.
TEST(ChipViewCli, ARunWithoutResultsShowsNoNumbers) {
  SimBoard board({"--fault", "silent:S0"});
  ASSERT_TRUE(board.Ready());
  const std::string record =
      "{\"rf_mhz\":2400.0,\"fb\":null,\"fbcf\":null,\"vcb\":null,\"vccf\":null,\"vb\":null,"
      "\"vbcf\":null,\"rlm\":null,\"rhm\":null,\"ok\":false}";
  // The first run without results ends the sweep.
  const std::vector<std::string> sweep = {"sweep", "--from", "2400", "--to",
                                          "2416",  "--step", "16"};
  // With the reset unanswered, the text sweep prints No result for 2400 MHz and stops with exit 1,
  // never reaching 2416.
  const CliRun text = board.Cli(sweep);
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(text.out, "2400 MHz: No result\n");
  std::vector<std::string> json = sweep;
  json.push_back("--json");
  // The JSON sweep gives that single run as a record with null for every chip value.
  const CliRun records = board.Cli(json);
  EXPECT_EQ(records.code, 1);
  EXPECT_EQ(records.out, record + "\n");
  // init-rf --json carries the same null record as its result, differing only in rf_mhz.
  const CliRun init = board.Cli({"init-rf", "--json"});
  EXPECT_EQ(init.code, 1);
  nlohmann::json single = nlohmann::json::parse(record);
  single["rf_mhz"] = 433.2;  // the start-up frequency
  EXPECT_EQ(nlohmann::json::parse(init.out).at("result"), single) << init.out;
  // Nothing was read from the chip: every run ended at its reset.
  for (const std::string& frame : board.Frames()) EXPECT_FALSE(frame.starts_with("$R")) << frame;
}

}  // namespace
}  // namespace rfreg::testing
