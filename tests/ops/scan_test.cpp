// SPDX-License-Identifier: GPL-3.0-or-later
// Auto Scan as an operation: how each outcome is told to the user, and the guard box
// every board operation shows until a board was found.
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// The scan first tries COM9, whose opener returns nullptr, then the named port, so every case
// passes over a port that does not open.
class ScanTest : public OpsTest {
 protected:
  // Scans the simulated board under the port name `name`, with `options`.
  void ScanSim(const std::string& name, sim::Options options) {
    // A new board for each scan, so one case's faults do not carry into the next.
    board = std::make_unique<sim::Board>(std::move(options));
    ops.AutoScan({"COM9", name}, [this](const std::string& port) -> std::unique_ptr<SerialLink> {
      if (port == "COM9") return nullptr;  // no such port
      auto link = std::make_unique<SimLink>(*board);
      if (!link->Open(port)) return nullptr;
      return link;
    });
  }
};

// The same Operations runs every case in turn, so the refused device number goes first, while
// DeviceFound is still false. The last case follows two found boards and shows that nothing
// answering sets DeviceFound back to false. COM04 is told as COM4, and a named port as it stands.
TEST_F(ScanTest, EachOutcomeIsToldWithItsBoxAndStatus) {
  struct Case {
    const char* what;
    std::string port;
    sim::Options options;
    std::vector<Box> boxes;
    std::string status;
    bool found;
    OpResult result;
  };
  // In this order: a refused device number keeps the flag as it was (not found yet).
  const std::vector<Case> cases = {
      {"device number refused",
       "COM5",
       {.faults = {{sim::Fault::Nak, "D"}}},
       {},
       "Set Device ID Fail",
       false,
       OpResult::Failed},
      {"found on a COM port",
       "COM04",
       {},
       {{"Device Detected on COM4", "Auto Scan Device ...", MsgIcon::Information}},
       "CommPort 4",
       true,
       OpResult::Ok},
      {"found on a named port",
       "/dev/pts/7",
       {},
       {{"Device Detected on /dev/pts/7", "Auto Scan Device ...", MsgIcon::Information}},
       "CommPort /dev/pts/7",
       true,
       OpResult::Ok},
      {"nothing answers",
       "COM6",
       {.faults = {{sim::Fault::Silent, "T"}}},
       {{"No Device Detected!!", "Auto Scan Device ...", MsgIcon::Critical}},
       "No Device Detected",
       false,
       OpResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.boxes.clear();
    std::vector<std::string> statuses;
    // Records the status text on every change, so a status set before a box and again after it
    // appears twice.
    struct StatusRecorder : PanelObserver {
      std::vector<std::string>* out;
      const Panel* panel;
      void StatusChanged() override { out->push_back(panel->Status()); }
    } recorder;
    recorder.out = &statuses;
    recorder.panel = &panel;
    // Attached only around the scan, so statuses set by earlier cases are not recorded.
    panel.AddObserver(&recorder);
    ScanSim(c.port, c.options);
    panel.RemoveObserver(&recorder);
    ASSERT_EQ(host.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(host.boxes[i].text, c.boxes[i].text);
      EXPECT_EQ(host.boxes[i].title, c.boxes[i].title);
      EXPECT_EQ(host.boxes[i].icon, c.boxes[i].icon);
    }
    // Every case must change the status at least once. A found case also reads the second-to-last
    // entry, which needs two changes.
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), c.status);
    // A found board's status stands before and after its box.
    if (c.found) {
      EXPECT_EQ(statuses[statuses.size() - 2], c.status);
    }
    EXPECT_EQ(ops.link().DeviceFound, c.found);
    EXPECT_EQ(ops.LastResult(), c.result);
  }
}

// A second Operations on the same panel, with its own host, has never scanned, so ReadId stops at
// the guard box. GuardBox keeps the buttons as well, which Box does not record, to check that
// MsgButtons::Ok is used.
TEST_F(ScanTest, BoardOperationsShowTheGuardBoxUntilABoardWasFound) {
  struct GuardBox : QuietHost {
    std::vector<std::tuple<std::string, std::string, MsgIcon, MsgButtons>> seen;
    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override {
      seen.emplace_back(text, title, icon, buttons);
      return MsgResult::Ok;
    }
  } guardHost;
  Operations other(panel, guardHost);
  other.ReadId();
  ASSERT_EQ(guardHost.seen.size(), 1u);
  EXPECT_EQ(guardHost.seen[0],
            std::make_tuple(std::string("Invalid COMPort! Aborting..."),
                            std::string("COMPort Error"), MsgIcon::None, MsgButtons::Ok));
  EXPECT_EQ(other.LastResult(), OpResult::NoBoard);
}

}  // namespace
}  // namespace rfreg::testing

namespace rfreg::testing {
namespace {

// A port that exists but refuses this user.
class DeniedSimLink : public SimLink {
 public:
  using SimLink::SimLink;
  // Open fails for every name, so the scan cannot use this port.
  bool Open(const std::string&) override { return false; }
  // The group named here is the one the permission box tells the user to join.
  std::optional<std::string> DeniedGroup() const override { return "dialout"; }
};

// The scan box comes first, then one permission box naming the refused port and its group. ttyS9,
// whose opener returns nullptr, is not named, and the status stays the scan's own.
TEST_F(ScanTest, NothingFoundSaysWhichPortsWereRefusedAfterTheScanBox) {
  // The denied link is built on a board even though it never opens.
  board = std::make_unique<sim::Board>(sim::Options{});
  ops.AutoScan({"/dev/ttyS9", "/dev/ttyUSB0"},
               [this](const std::string& port) -> std::unique_ptr<SerialLink> {
                 if (port == "/dev/ttyUSB0") return std::make_unique<DeniedSimLink>(*board);
                 return nullptr;
               });
  EXPECT_EQ(host.boxes, (std::vector<Box>{
                            {"No Device Detected!!", "Auto Scan Device ...", MsgIcon::Critical},
                            {"Permission denied on /dev/ttyUSB0.\n"
                             "To use it, add yourself to the group dialout:\n"
                             "    sudo usermod -aG dialout $USER\n"
                             "then log out and log in again.",
                             kPermissionTitle, MsgIcon::Warning},
                        }));
  EXPECT_EQ(panel.Status(), "No Device Detected");
}

}  // namespace
}  // namespace rfreg::testing
