// SPDX-License-Identifier: GPL-3.0-or-later
// Auto Scan over real ptys with the production serial link and rfreg-sim.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "link/autoscan.h"
#include "link/qt_serial_link.h"
#include "tests/support/sim_process.h"

namespace rfreg {
namespace {

#ifdef RFREG_SIM_PROGRAM

// A pty nobody answers on.
class DeadPty {
 public:
  // Sets the path only when opening, granting and unlocking the master all succeed; otherwise
  // Path() stays empty. Nothing ever reads or answers on the master, so whatever the scan writes
  // to this pty gets no reply.
  DeadPty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      path_ = ::ptsname(master_);
    }
  }
  // The master is closed only if posix_openpt succeeded, and it stays open for the object's
  // lifetime.
  ~DeadPty() {
    if (master_ >= 0) ::close(master_);
  }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

struct ScanRun {
  ScanOutcome outcome;
  LinkState state;
  std::vector<std::string> status;
};

// Runs one scan with the production serial opener over 41 zeroed byte registers, and records every
// status text the protocol reports, in order, for the test to check.
ScanRun Scan(const std::vector<std::string>& ports) {
  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto(byteRegs);
  ScanRun run;
  proto.SetStatusSink([&](const std::string& text) { run.status.push_back(text); });
  run.outcome = AutoScan(run.state, ports, OpenQtSerialLink, proto);
  return run;
}

// Ports are listed as missing, silent, then two answering simulators. Index 2 is the first
// simulator, the lower of the two boards that answer.
TEST(AutoScanOnPty, FindsTheLowestBoardAmongSilentAndMissingPorts) {
  DeadPty silent;
  testing::SimProcess first(RFREG_SIM_PROGRAM, {"--no-pace"});
  testing::SimProcess second(RFREG_SIM_PROGRAM, {"--no-pace"});
  ASSERT_FALSE(first.Path().empty());
  ScanRun run = Scan({"/dev/rfreg-no-such-port", silent.Path(), first.Path(), second.Path()});
  EXPECT_EQ(run.outcome, ScanOutcome::Found);
  EXPECT_TRUE(run.state.DeviceFound);
  EXPECT_EQ(run.state.CommPort_Value, first.Path());
  EXPECT_EQ(run.state.selectedPortIndex, 2);
  EXPECT_EQ(run.status.back(), "Set Device ID..");
}

// A board started with the "nak:D" fault ends the scan in SetIdFailed. A scan over a silent pty
// and a board started with "garbage:T" finds no device.
TEST(AutoScanOnPty, RefusedDeviceIdAndNoBoard) {
  testing::SimProcess refusing(RFREG_SIM_PROGRAM, {"--no-pace", "--fault", "nak:D"});
  ScanRun run = Scan({refusing.Path()});
  EXPECT_EQ(run.outcome, ScanOutcome::SetIdFailed);
  EXPECT_FALSE(run.state.DeviceFound);

  DeadPty silent;
  testing::SimProcess garbling(RFREG_SIM_PROGRAM, {"--no-pace", "--fault", "garbage:T"});
  run = Scan({silent.Path(), garbling.Path()});
  EXPECT_EQ(run.outcome, ScanOutcome::NoDevice);
  EXPECT_FALSE(run.state.DeviceFound);
}

#endif

}  // namespace
}  // namespace rfreg
