// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli synth: what the synthesizer registers of a settings file really make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

namespace fs = std::filesystem;

using CliRun = rfreg::testing::CliOutcome;

// Same per-test temp folder pattern as the settings tests: the folder is cleared before the test
// and removed after it.
class SynthCli : public ::testing::Test {
 protected:
  SynthCli() {
    dir = fs::temp_directory_path() /
          ("rfreg_synth_cli_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SynthCli() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  CliRun Cli(const std::vector<std::string>& args) const { return rfreg::testing::RunCli(args); }

  // Settings whose fractional-N column asks for 2416 MHz through a 1 MHz compare
  // frequency and whose integer-N crystal is not a whole multiple of its compare.
  std::string PlanFile() const {
    const std::string path = Path("plan.cfg");
    // Fractional column: R = 12 / 1 = 12, and N = 2416 exceeds IP's 511, so IP = 368 (2416 − 4 ×
    // 512, its low nine bits) gives 368 MHz, with a step of 1 MHz / 65536 = 15.258789 Hz. Integer
    // column: 17.5 / 5 = 3.5 rounds to R = 4, a compare of 4.375 MHz, and N = 432 / 5 = 86.4 is
    // cut to 86, so 86 × 4.375 = 376.25 MHz.
    const CliRun made =
        Cli({"set", "--defaults", "crystal_freq_0=12", "compare_freq_0=1", "RF_freq_0=2416",
             "crystal_freq_1=17.5", "compare_freq_1=5", "-o", path});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(made.code, 0) << made.err;
    return path;
  }

  fs::path dir;
};

TEST_F(SynthCli, DefaultsAsJson) {
  // Start-up values: fractional N = 433.2 / 12.8 = 33.84375 with a step of 12.8 MHz / 65536 =
  // 195.3125 Hz; integer N = 432 / 12 = 36 with a step of 12 MHz. Both have zero error and no
  // warnings.
  const CliRun r = Cli({"synth", "--defaults", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "    \"fractional\": {\n"
            "        \"error_hz\": 0,\n"
            "        \"error_ppm\": 0,\n"
            "        \"n\": 33.84375,\n"
            "        \"r\": 1,\n"
            "        \"rf_requested_mhz\": 433.2,\n"
            "        \"rf_synth_mhz\": 433.2,\n"
            "        \"step_hz\": 195.3125,\n"
            "        \"warnings\": [\n"
            "        ]\n"
            "    },\n"
            "    \"integer\": {\n"
            "        \"error_hz\": 0,\n"
            "        \"error_ppm\": 0,\n"
            "        \"n\": 36,\n"
            "        \"r\": 1,\n"
            "        \"rf_requested_mhz\": 432,\n"
            "        \"rf_synth_mhz\": 432,\n"
            "        \"step_hz\": 12000000,\n"
            "        \"warnings\": [\n"
            "        ]\n"
            "    }\n"
            "}\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(SynthCli, FileWithWarningsAsJson) {
  const CliRun r = Cli({"synth", PlanFile(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // error_ppm is error_hz over the requested frequency: −2048 MHz / 2416 MHz × 10^6 =
  // −847682.119…, and for the integer column −55.75 / 432 × 10^6 = −129050.926….
  EXPECT_EQ(r.out,
            "{\n"
            "    \"fractional\": {\n"
            "        \"error_hz\": -2048000000,\n"
            "        \"error_ppm\": -847682.119205298,\n"
            "        \"n\": 368,\n"
            "        \"r\": 12,\n"
            "        \"rf_requested_mhz\": 2416,\n"
            "        \"rf_synth_mhz\": 368,\n"
            "        \"step_hz\": 15.258789,\n"
            "        \"warnings\": [\n"
            "            \"N = 2416 does not fit IP[8:0] (integer part up to 511): IP = 368 is "
            "used.\"\n"
            "        ]\n"
            "    },\n"
            "    \"integer\": {\n"
            "        \"error_hz\": -55750000,\n"
            "        \"error_ppm\": -129050.92592592593,\n"
            "        \"n\": 86,\n"
            "        \"r\": 4,\n"
            "        \"rf_requested_mhz\": 432,\n"
            "        \"rf_synth_mhz\": 376.25,\n"
            "        \"step_hz\": 4375000,\n"
            "        \"warnings\": [\n"
            "            \"Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency "
            "is 4.375 MHz, not 5 MHz.\",\n"
            "            \"N = 86.4 is not whole: IA = 86 is used.\"\n"
            "        ]\n"
            "    }\n"
            "}\n");
}

TEST_F(SynthCli, FileAsText) {
  const CliRun r = Cli({"synth", PlanFile()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Fractional-N\n"
            "  RF requested: 2416 MHz\n"
            "  RF synthesized: 368.000000 MHz\n"
            "  error: -2048000000 Hz (-847682.119 ppm)\n"
            "  step: 15.258789 Hz\n"
            "  R: 12\n"
            "  N: 368\n"
            "  warning: N = 2416 does not fit IP[8:0] (integer part up to 511): IP = 368 is used.\n"
            "Integer-N\n"
            "  RF requested: 432 MHz\n"
            "  RF synthesized: 376.250000 MHz\n"
            "  error: -55750000 Hz (-129050.926 ppm)\n"
            "  step: 4375000 Hz\n"
            "  R: 4\n"
            "  N: 86\n"
            "  warning: Crystal / compare = 3.5 is not whole: with R = 4 the compare frequency is "
            "4.375 MHz, not 5 MHz.\n"
            "  warning: N = 86.4 is not whole: IA = 86 is used.\n");
}

// 433.92 / 12.8 = 33.9 is rounded to a sixteenth-bit fraction, 33 + 58982 / 65536 =
// 33.899993896484375, so 12.8 × N = 433.919921875 MHz, which is 78.125 Hz low. A request of 0 MHz
// leaves no ppm: the text omits it and the JSON writes null.
TEST_F(SynthCli, FractionsOfAHertzAndNoRequest) {
  const std::string path = Path("fine.cfg");
  ASSERT_EQ(Cli({"set", "--defaults", "RF_freq_0=433.92", "RF_freq_1=0", "-o", path}).code, 0);
  const CliRun text = Cli({"synth", path});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out,
            "Fractional-N\n"
            "  RF requested: 433.92 MHz\n"
            "  RF synthesized: 433.919922 MHz\n"
            "  error: -78.125 Hz (-0.18 ppm)\n"
            "  step: 195.3125 Hz\n"
            "  R: 1\n"
            "  N: 33.899993896484375\n"
            "Integer-N\n"
            "  RF requested: 0 MHz\n"
            "  RF synthesized: 0.000000 MHz\n"
            "  error: 0 Hz\n"
            "  step: 12000000 Hz\n"
            "  R: 1\n"
            "  N: 0\n");
  const CliRun json = Cli({"synth", path, "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  for (const char* line : {"\"rf_requested_mhz\": 433.92,", "\"rf_synth_mhz\": 433.919921875,",
                           "\"error_hz\": -78.125,", "\"error_ppm\": -0.1800447087020649,",
                           "\"n\": 33.899993896484375,", "\"error_ppm\": null,"}) {
    EXPECT_NE(json.out.find(line), std::string::npos) << line;
  }
}

// Giving both a file and --defaults is the same usage error as giving neither. A missing file also
// exits with 2, and its message names the path.
TEST_F(SynthCli, UsageAndFileErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string missing = Path("missing.cfg");
  const Case cases[] = {
      {{"synth"}, "rfreg-cli: synth: give FILE or --defaults\n"},
      {{"synth", "--defaults", missing}, "rfreg-cli: synth: give FILE or --defaults\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  const CliRun r = Cli({"synth", missing, "--json"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
}

}  // namespace
