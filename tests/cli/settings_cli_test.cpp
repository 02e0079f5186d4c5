// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli's settings commands, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/startup_settings.h"

namespace {

namespace fs = std::filesystem;

using Outcome = rfreg::testing::CliOutcome;

// Binary mode keeps each "\r\n" intact, so the line counts and CRLF checks below see the file's
// bytes exactly as rfreg-cli wrote them.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Splits on `end` without giving an empty piece after a final terminator: "a\r\nb\r\n" gives pos 0
// → "a", pos 3 → "b", then pos 6 equals the size and the loop stops with {"a", "b"}. Text with no
// final terminator still yields its last piece, empty text yields no lines, and two terminators in
// a row yield an empty line.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t stop = text.find(end, pos);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(pos, stop - pos));
    pos = stop + end.size();
  }
  return lines;
}

// Each test gets a folder of its own under the system temp directory, named after the test, so
// tests never see one another's files.
class SettingsCli : public ::testing::Test {
 protected:
  SettingsCli() {
    dir = fs::temp_directory_path() /
          ("rfreg_cli_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing first removes whatever an aborted earlier run of the same test left behind, so a
    // stale output file cannot make a check pass.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SettingsCli() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Runs rfreg-cli with the arguments as given and no extra environment, returning its exit code
  // and captured stdout and stderr.
  Outcome Cli(const std::vector<std::string>& args) const { return rfreg::testing::RunCli(args); }

  fs::path dir;
};

TEST_F(SettingsCli, DefaultsWritesTheStartUpFile) {
  const Outcome r = Cli({"defaults", "-o", Path("d.cfg")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = Slurp(Path("d.cfg"));
  // Lines drops the empty piece after the last terminator, so this check is what catches a file
  // whose last line lacks "\r\n".
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = Lines(text, "\r\n");
  // The count is checked first so that a wrong length fails with a short message instead of a long
  // vector dump.
  ASSERT_EQ(lines.size(), 124u);
  EXPECT_EQ(lines, rfreg::testing::StartupFileLines());
}

TEST_F(SettingsCli, SetThenShowGivesTheEditedValues) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  // Edits in each form a user may type: a lowercase register name (0a.eth), a check box, an option
  // given by its text in another case ("16 BYTE"), text boxes, a frequency and a lowercase hex ID
  // byte that the listing shows as "A5".
  const Outcome set = Cli({"set", Path("d.cfg"), "0a.eth=5", "Check_PLL4_14=1", "PA0E.PML=16 BYTE",
                           "Text_ADC_0=255", "compare_freq_1=6", "Text_IDcode_7=a5",
                           "PB0E.Long_Button=1", "PA0E.WS=0", "-o", Path("e.cfg")});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out + set.err, "");

  const Outcome show = Cli({"show", Path("e.cfg")});
  ASSERT_EQ(show.code, 0) << show.err;
  const std::vector<std::string> lines = Lines(show.out, "\n");
  // The head shows values derived from the frequency lines: with compare_freq_1=6, rcounter's
  // second value is 12 / 6 = 2 and ncounter's is 432 / 6 = 72, while the first column keeps 433.2
  // / 12.8 = 33.84375.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "caption: Korvath_20210413[ e.cfg ]",
                      "crystal_freq: 12.8, 12",
                      "compare_freq: 12.8, 6",
                      "RF_freq: 433.2, 432",
                      "rcounter: 1, 2",
                      "ncounter: 33.84375, 72",
                      "lbl_TxDevFreq_0: 50",
                      "lbl_FIFO_0: Byte count=64",
                      "Text_IDcode_7..0: A5 00 00 00 00 00 00 00",
                      "[00] System clock: 0x0020",
                  }));
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // ETH sits in bits 15 and 8:7 of register 0A: the default 0x1890 holds ETH = 1 (bit 7 set), and
  // 5 = 0b101 sets bit 15 too, giving 0x1890 | 0x8000 = 0x9890.
  EXPECT_TRUE(has("[0A] Rx I: 0x9890"));
  EXPECT_TRUE(has("  ETH[2:0] -ID code error Bit (Combo_RX1_7): 5 \"5\"")) << show.out;
  EXPECT_TRUE(has("[0C] ADC: 0x00FF"));  // the most an eight-bit box takes
  EXPECT_TRUE(has("[06] PLL VI: 0x0001"));
  EXPECT_TRUE(has("[PA0E] CODE: 0x8004"));
  // The option typed as "16 BYTE" is matched to option 4, whose text the listing writes as "16
  // byte".
  EXPECT_TRUE(has("  PML[2:0] - Preamble Length (Combo_Code_0): 4 \"16 byte\""));
  EXPECT_TRUE(has("[PB0E] BTN_CMD: 0x010000"));
  EXPECT_TRUE(has("[PB09] CCM2: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));

  const Outcome json = Cli({"show", Path("e.cfg"), "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // Each entry is a substring of the JSON output, so the key order, the indentation and the
  // closing braces are checked as well as the values.
  for (const char* entry :
       {"{\n  \"registers\": {\n    \"00\": 32,\n    \"01\": 33,\n", "    \"0A\": 39056,\n",
        "    \"PA0E\": 32772,\n", "    \"PB0E\": 65536,\n",
        "    \"PB14\": 0\n  },\n  \"controls\": {\n", "    \"Check_PLL4_14\": 1,\n",
        "    \"Combo_RX1_7\": 5,\n", "    \"Text_SDR\": \"0\",\n", "    \"Text_ADC_0\": \"255\",\n",
        "    \"crystal_freq_0\": \"12.8\",\n", "    \"Text_IDcode_7\": \"A5\",\n",
        "    \"Text_PagePB9_15\": \"00\",\n",
        "  \"labels\": {\n    \"rcounter_0\": \"1\",\n    \"ncounter_0\": \"33.84375\",\n    "
        "\"rcounter_1\": \"2\",\n"
        "    \"ncounter_1\": \"72\",\n    \"lbl_TxDevFreq_0\": \"50\",\n    \"lbl_FIFO_0\": \"Byte "
        "count=64\",\n"
        "    \"caption\": \"Korvath_20210413[ e.cfg ]\"\n  }\n}\n"}) {
    EXPECT_NE(json.out.find(entry), std::string::npos) << entry;
  }
  // The JSON registers object never holds these keys, even though PB09 appears in the text
  // listing.
  for (const char* absent : {"\"08\"", "\"09\"", "\"PB09\"", "\"PB0A\"", "\"PB0C\""}) {
    EXPECT_EQ(json.out.find(absent), std::string::npos) << absent;
  }
}

// Saving a loaded file with no edits must give back the same bytes, line endings included.
TEST_F(SettingsCli, SetWithoutEditsSavesTheSameBytes) {
  ASSERT_EQ(
      Cli({"set", "--defaults", "RF_freq_0=868.3", "Text_PagePB12_16=7f", "-o", Path("a.cfg")})
          .code,
      0);
  ASSERT_EQ(Cli({"set", Path("a.cfg"), "-o", Path("b.cfg")}).code, 0);
  EXPECT_EQ(Slurp(Path("b.cfg")), Slurp(Path("a.cfg")));
  const std::vector<std::string> lines = Lines(Slurp(Path("a.cfg")), "\r\n");
  ASSERT_EQ(lines.size(), 124u);
  EXPECT_EQ(lines[2], "868.3,432");
  EXPECT_EQ(lines[123], "7F");
}

TEST_F(SettingsCli, DiffListsWhatDiffers) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("a.cfg")}).code, 0);
  // "Combo_RX1_7=6 " keeps a trailing space, and the option is still taken as 6.
  ASSERT_EQ(Cli({"set", "--defaults", "0C.RTH=171", "Combo_RX1_7=6 ", "Text_IDcode_0=1", "-o",
                 Path("b.cfg")})
                .code,
            0);
  const Outcome same = Cli({"diff", Path("a.cfg"), Path("a.cfg")});
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.out, "");
  const Outcome diff = Cli({"diff", Path("a.cfg"), Path("b.cfg")});
  // Files that differ make diff exit with 1, and identical files make it exit with 0 and print
  // nothing.
  EXPECT_EQ(diff.code, 1) << diff.err;
  // Whole registers come first, then fields with their control names, then boxes outside any
  // register; 6 = 0b110 moves ETH's bits from 0x1890 to 0x9910.
  EXPECT_EQ(diff.out,
            "[0A] Rx I: 0x1890 -> 0x9910\n"
            "[0C] ADC: 0x0000 -> 0x00AB\n"
            "0A.ETH (Combo_RX1_7): 1 \"1\" -> 6 \"6\"\n"
            "0C.RTH (Text_ADC_0): 0 -> 171\n"
            "Text_IDcode_0: 00 -> 1\n");
}

// Every refused command exits with 2, prints one prefixed line on stderr and nothing on stdout,
// and creates no output file.
TEST_F(SettingsCli, ErrorsWriteNothingAndExitWithTwo) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string out = Path("out.cfg");
  const std::vector<Case> cases = {
      {{"set", "--defaults", "Check_Nothing_3=1", "-o", out},
       "unknown control \"Check_Nothing_3\""},
      {{"set", "--defaults", "Check_PLL4_14=yes", "-o", out},
       "Check_PLL4_14: a check box takes 0 or 1, not \"yes\""},
      {{"set", "--defaults", "0A.ETH=8", "-o", out}, "0A.ETH: option 8 is out of range (0-7)"},
      {{"set", "--defaults", "0B.DCV=1", "0F.NOPE=1", "-o", out},
       "register 0F has no field \"NOPE\" (fields: DFCD VBS SWT RSSC VCC CCE WWSE FMT FMS CER PLLE "
       "TRSR TRER VBC FBC ADCM)"},
      {{"set", "--defaults", "FF.ETH=1", "-o", out},
       "unknown register \"FF\" (use 00-0F, PA00-PA0F, PB00-PB14)"},
      {{"set", "--defaults", "Text_IDcode_7=G1", "-o", out},
       "Text_IDcode_7: the box does not take the character 'G'"},
      {{"set", "--defaults", "Text_IDcode_7=123", "-o", out},
       "Text_IDcode_7: the box takes at most 2 characters"},
      {{"set", "--defaults", "crystal_freq_0=-12", "-o", out},
       "crystal_freq_0: the box does not take the character '-'"},
      {{"set", "--defaults", "Text_SDR", "-o", out},
       "\"Text_SDR\" is not an edit: use CONTROL=VALUE or REG.FIELD=VALUE"},
      {{"set", "-o", out}, "set: give FILE or --defaults"},
      {{"set", Path("missing.cfg"), "-o", out},
       "Cannot open \"" + Path("missing.cfg") + "\": No such file or directory"},
      {{"show", Path("missing.cfg")},
       "Cannot open \"" + Path("missing.cfg") + "\": No such file or directory"},
      {{"diff", Path("d.cfg"), Path("missing.cfg")},
       "Cannot open \"" + Path("missing.cfg") + "\": No such file or directory"},
      {{"defaults", "-o", Path("d.cfg/x.cfg")},
       "Cannot save \"" + Path("d.cfg/x.cfg") + "\": Not a directory"},
      // A value the box would rewrite is refused rather than stored as something else.
      {{"set", "--defaults", "Text_GRC=xyz", "-o", out},
       "Text_GRC: \"xyz\" is not a whole number from 0 to 31"},
      {{"set", "--defaults", "Text_GRC=-5", "-o", out},
       "Text_GRC: \"-5\" is not a whole number from 0 to 31"},
      {{"set", "--defaults", "Text_GRC= 7", "-o", out},
       "Text_GRC: \" 7\" is not a whole number from 0 to 31"},
      {{"set", "--defaults", "Text_GRC=32", "-o", out},
       "Text_GRC: \"32\" is not a whole number from 0 to 31"},
      {{"set", "--defaults", "Text_GRC=", "-o", out},
       "Text_GRC: \"\" is not a whole number from 0 to 31"},
      {{"bogus"}, "unknown subcommand \"bogus\"; rfreg-cli --help lists the subcommands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "rfreg-cli: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    // This holds even when a valid edit comes before the failing one, as with 0B.DCV=1 ahead of
    // 0F.NOPE.
    EXPECT_FALSE(fs::exists(out));
  }
  // A usage error of the command line itself also exits with 2.
  EXPECT_EQ(Cli({"show"}).code, 2);
  // "defaults" without -o is a usage error.
  EXPECT_EQ(Cli({"defaults"}).code, 2);
}

}  // namespace
