// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-sim as a program: first output line, link, faults from the command
// line, clean exit on SIGTERM.
#include "tests/support/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using rfreg::testing::Program;
using rfreg::testing::ProgramStart;

ProgramStart Sim(const std::vector<std::string>& args) {
  ProgramStart start;
  start.command = {RFREG_SIM_PROGRAM};
  start.command.insert(start.command.end(), args.begin(), args.end());
  return start;
}

// Opens the link afresh for each exchange, in raw mode so that the terminal driver passes the
// bytes unchanged. It reads until `want` bytes have come, or until nothing arrives for 5 s. A
// short or "open failed" result then fails the caller's comparison instead of hanging the test.
std::string Exchange(const std::string& path, const std::string& frame, size_t want) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return "open failed";
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);
  (void)!::write(fd, frame.data(), frame.size());
  std::string got;
  char buf[64];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return got;
}

TEST(SimProgram, ServesOnItsLinkUntilSigterm) {
  const fs::path link =
      fs::temp_directory_path() / ("rfreg_sim_prog_" + std::to_string(::getpid()));
  const fs::path fifo = link.string() + ".rx";
  std::ofstream(fifo) << "A5\n0x5a\n";
  Program sim(Sim({"--link", link.string(), "--no-pace", "--id", "0102030405060708", "--fault",
                   "nak:T:2", "--cal-fail", "fb", "--rx-fifo", fifo.string()}));
  ASSERT_TRUE(sim.Started());
  // The path comes once the pty is served; the bound is only a hang guard.
  const std::string path = sim.ReadLine(std::chrono::seconds(60)).value_or("");
  // rfind at position 0 is a prefix test: the first output line must be a pts device path.
  EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  EXPECT_EQ(fs::read_symlink(link).string(), path);

  // The reply echoes the --id value: '$', 16 hex digits and '\r' make the 18 bytes.
  EXPECT_EQ(Exchange(link, "$RH\r", 18), "$0102030405060708\r");
  // With nak:T:2 only the second T frame gets the faulted reply; the first one is answered as
  // usual.
  EXPECT_EQ(Exchange(link, "$T\r", 3), "$\x06\r");
  EXPECT_EQ(Exchange(link, "$T\r", 3), "$\x15\r");
  EXPECT_EQ(Exchange(link, "$WC0F0002\r", 3), "$\x06\r");
  EXPECT_EQ(Exchange(link, "$RC0E\r", 6), "$0018\r");
  EXPECT_EQ(Exchange(link, "$RF\r", 3), "$\x06\r");
  // The 34-byte reply is '$', 32 hex digits and '\r'. The fifo's A5 and 0x5a come first as "A55A",
  // and the remaining 28 digits are zero.
  EXPECT_EQ(Exchange(link, "$F5\r", 34), "$A55A" + std::string(28, '0') + "\r");

  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Finish().code, 0);
  // symlink_status looks at the link itself, so even a dangling link left behind would fail this
  // check.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  fs::remove(fifo);
}

// --fault flip from the command line: the read-back differs by that bit and the
// trace notes the write that flipped it.
TEST(SimProgram, FlipFaultShowsInReadsAndTrace) {
  const fs::path base =
      fs::temp_directory_path() / ("rfreg_sim_flip_" + std::to_string(::getpid()));
  const fs::path link = base.string() + ".pty";
  const fs::path trace = base.string() + ".trace";
  Program sim(Sim(
      {"--link", link.string(), "--no-pace", "--trace", trace.string(), "--fault", "flip=05:0"}));
  ASSERT_TRUE(sim.Started());
  ASSERT_FALSE(sim.ReadLine(std::chrono::seconds(60)).value_or("").empty());
  EXPECT_EQ(Exchange(link, "$WC050030\r", 3), "$\x06\r");
  // The value written was 0030 and it reads back as 0031, which differs in exactly bit 0 as
  // flip=05:0 asks.
  EXPECT_EQ(Exchange(link, "$RC05\r", 6), "$0031\r");
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Finish().code, 0);

  std::ifstream in(trace);
  std::vector<std::string> lines;
  // Each trace line starts with a time stamp and a space; everything up to the first space is
  // dropped before comparing.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(lines, (std::vector<std::string>{"> $WC050030\\x0D (flip=05:0)", "< $\\x06\\x0D",
                                             "> $RC05\\x0D", "< $0031\\x0D"}));
  fs::remove(trace);
}

// The line personalities from the command line, with a fault on top: the repeated
// reply still comes.
TEST(SimProgram, ServesUnpacedBehindALatencyTimer) {
  const fs::path link =
      fs::temp_directory_path() / ("rfreg_sim_line_" + std::to_string(::getpid()));
  Program sim(
      Sim({"--link", link.string(), "--unpaced", "--latency", "16:8", "--fault", "dup=20:T:1"}));
  ASSERT_TRUE(sim.Started());
  ASSERT_FALSE(sim.ReadLine(std::chrono::seconds(60)).value_or("").empty());
  // Six bytes are awaited so that the duplicated copy of the three-byte reply is read too.
  EXPECT_EQ(Exchange(link, "$T\r", 6), "$\x06\r$\x06\r");
  EXPECT_EQ(Exchange(link, "$RC00\r", 6), "$0020\r");
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Finish().code, 0);
}

// Every bad option must end the program with exit code 2, nothing on stdout and exactly this one
// line on stderr.
TEST(SimProgram, RefusesBadOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--fault", "nak:XX"}, "rfreg-sim: bad fault 'nak:XX': unknown command 'XX'"},
      {{"--cal-fail", "fb,zz"}, "rfreg-sim: bad calibration 'zz' (fb, vc, vb, vb@IP)"},
      {{"--id", "123"}, "rfreg-sim: bad ID '123': expected 2 to 16 hex digits, an even count"},
      {{"--rx-fifo", "/nonexistent/fifo.txt"}, "rfreg-sim: cannot read /nonexistent/fifo.txt"},
      {{"--fault", "flip=08:1"},
       "rfreg-sim: bad fault 'flip=08:1': REG is 00..0F (not the windows 08, 09), PA00..PA0F or "
       "PB00..PB14"},
      {{"--latency", "0"}, "rfreg-sim: bad latency '0': MS is 1..255"},
      {{"--latency", "16:x"},
       "rfreg-sim: bad latency '16:x': expected MS[:JITTER], whole milliseconds"},
      {{"--air", ""},
       "rfreg-sim: bad air name '': letters, digits, '.', '_' and '-', at most 64, not starting "
       "with '.'"},
  };
  for (const auto& c : cases) {
    const rfreg::testing::ProgramRun run = rfreg::testing::RunProgram(Sim(c.args));
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message + "\n");
  }
}

}  // namespace
