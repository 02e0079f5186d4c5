// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli runs in the user's locale; under one that writes a decimal comma its
// files, listings and traces are byte for byte those of the C locale.
#include <regex>
#include <sstream>

#include "tests/cli/cli_run.h"
#include "tests/support/locale.h"

namespace rfreg::testing {
namespace {

class LocaleCli : public CliFolder {
 protected:
  // Start-up file, a calculator case saved, listed as text and JSON, and Load All on
  // the simulated board with a frame trace, in a folder of its own: everything printed
  // and written, in order.
  std::string Session(const std::string& locale, const std::string& folder) {
    std::filesystem::create_directory(Path(folder));
    const std::string env = "LC_ALL=" + locale;
    const std::string file = Path(folder + "/s.cfg");
    std::string seen;
    auto run = [&](const std::vector<std::string>& args) {
      const CliOutcome r = Cli(args, env);
      EXPECT_EQ(r.code, 0) << r.err;
      seen += r.out + r.err;
    };
    run({"defaults", "-o", Path(folder + "/d.cfg")});
    run({"set", "--defaults", "RF_freq_0=490.5", "compare_freq_1=5", "-o", file});
    run({"show", file});
    run({"show", "--json", file});
    run({"load-all", "--sim", "--config", file, "--trace", Path(folder + "/trace")});
    return seen + FileBytes(Path(folder + "/d.cfg")) + FileBytes(file);
  }
};

TEST_F(LocaleCli, OutputIsThatOfTheCLocale) {
  SKIP_WITHOUT_COMMA_LOCALE();
  const std::string underC = Session("C", "c");
  const std::string underComma = Session(kCommaLocale, "comma");
  EXPECT_EQ(underComma, underC);

  EXPECT_NE(underComma.find("rcounter: 1, 2.4\nncounter: 38.3203125, 86.4\n"), std::string::npos);
  EXPECT_NE(underComma.find("\"Text_FP_0\": \"20992\""), std::string::npos);
  const std::string defaults = FileBytes(Path("comma/d.cfg"));
  EXPECT_EQ(defaults.substr(0, 29), "12.8,12\r\n12.8,12\r\n433.2,432\r\n");
  EXPECT_NE(defaults.find("\r\n32\r\n33\r\n55296\r\n0\r\n"), std::string::npos);

  // Trace lines start with milliseconds written with a decimal point.
  std::istringstream trace(FileBytes(Path("comma/trace")));
  const std::regex stamped(R"(\d+\.\d{3} [<>] .*)");
  int lines = 0;
  for (std::string line; std::getline(trace, line); ++lines) {
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  }
  EXPECT_GT(lines, 100);
}

// Numbers as people write them: a decimal comma in a frequency, in any locale (the
// file keeps its point), and register names with or without 0x.
TEST_F(LocaleCli, CommaDecimalsAndHexPrefixesAreTaken) {
  ASSERT_EQ(Cli({"set", "--defaults", "crystal_freq_0=16", "0F.FBC=1", "-o", Path("a.cfg")}).code,
            0);
  std::vector<std::string> envs = {"LC_ALL=C"};
  if (CommaLocaleInstalled()) envs.push_back(std::string("LC_ALL=") + kCommaLocale);
  for (const std::string& env : envs) {
    SCOPED_TRACE(env);
    const CliOutcome r =
        Cli({"set", "--defaults", "crystal_freq_0=16,0", "0x0F.FBC=1", "-o", Path("b.cfg")}, env);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string b = FileBytes(Path("b.cfg"));
    EXPECT_EQ(b.substr(0, b.find("\r\n")), "16.0,12");
    b.replace(0, 4, "16");  // "16.0" as "16": every other line is the same
    EXPECT_EQ(b, FileBytes(Path("a.cfg")));
  }
  const CliOutcome read = Cli({"read", "0x0F", "--sim"});
  EXPECT_EQ(read.code, 0) << read.err;
  EXPECT_NE(read.out, "");
  EXPECT_EQ(read.out, Cli({"read", "0F", "--sim"}).out);
}

}  // namespace
}  // namespace rfreg::testing
