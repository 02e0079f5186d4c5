// SPDX-License-Identifier: GPL-3.0-or-later
// Ports this user may not open: the message that says how to get access, when Auto
// Scan shows it, and how the Qt link tells a refused port from a missing one.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "fake_link.h"
#include "link/autoscan.h"
#include "link/permission_hint.h"
#include "link/qt_serial_link.h"

namespace rfreg {
namespace {

// One case: the ports refused in a scan, each with the group that owns it, and the exact hint
// expected.
struct HintCase {
  std::vector<DeniedPort> ports;
  std::string text;
};

// One port reads "it" and more read "them". At most three names are listed and the rest are
// counted ("1 more port", "2 more ports"). Each group is named once, in the order first seen
// ("dialout and uucp"), and the groups are joined with a comma in the usermod command.
TEST(PermissionHint, NamesThePortsAndTheGroupToJoin) {
  const HintCase cases[] = {
      {{{"/dev/ttyUSB0", "dialout"}},
       "Permission denied on /dev/ttyUSB0.\n"
       "To use it, add yourself to the group dialout:\n"
       "    sudo usermod -aG dialout $USER\n"
       "then log out and log in again."},
      {{{"/dev/ttyS0", "dialout"}, {"/dev/ttyS1", "dialout"}},
       "Permission denied on /dev/ttyS0 and /dev/ttyS1.\n"
       "To use them, add yourself to the group dialout:\n"
       "    sudo usermod -aG dialout $USER\n"
       "then log out and log in again."},
      {{{"/dev/ttyS0", "dialout"},
        {"/dev/ttyS1", "dialout"},
        {"/dev/ttyS2", "dialout"},
        {"/dev/ttyS3", "dialout"}},
       "Permission denied on /dev/ttyS0, /dev/ttyS1, /dev/ttyS2 and 1 more port.\n"
       "To use them, add yourself to the group dialout:\n"
       "    sudo usermod -aG dialout $USER\n"
       "then log out and log in again."},
      {{{"/dev/ttyS0", "dialout"},
        {"/dev/ttyUSB0", "uucp"},
        {"/dev/ttyS1", "dialout"},
        {"/dev/ttyACM0", "uucp"},
        {"/dev/ttyS2", "dialout"}},
       "Permission denied on /dev/ttyS0, /dev/ttyUSB0, /dev/ttyS1 and 2 more ports.\n"
       "To use them, add yourself to the groups dialout and uucp:\n"
       "    sudo usermod -aG dialout,uucp $USER\n"
       "then log out and log in again."},
  };
  for (const HintCase& c : cases) EXPECT_EQ(PermissionHint(c.ports), c.text);
}

// A port that exists but refuses this user: it stays closed and names its group.
class DeniedLink : public testing::FakeLink {
 public:
  // With openOk false, Open fails, so the scan is handed a link that exists but stays closed and
  // names its group.
  explicit DeniedLink(std::string group) : group_(std::move(group)) { openOk = false; }
  std::optional<std::string> DeniedGroup() const override { return group_; }

 private:
  std::string group_;
};

// One state and one protocol serve every Scan call, so each case starts from what the previous
// scan left behind.
class ScanWithDeniedPorts : public ::testing::Test {
 protected:
  ScanWithDeniedPorts() : proto(byteRegs) {
    proto.SetStatusSink([this](const std::string& text) { status = text; });
  }

  ScanOutcome Scan(const std::vector<std::string>& ports) {
    // /dev/ttyUSB0 refuses this user, /dev/board acknowledges both probes, and any other name
    // returns null, the way a missing port does.
    const LinkOpener open = [this](const std::string& name) -> std::unique_ptr<SerialLink> {
      if (name == "/dev/ttyUSB0") return std::make_unique<DeniedLink>("dialout");
      if (name != "/dev/board") return nullptr;  // no such port
      auto link = std::make_unique<testing::FakeLink>();
      link->script = {testing::Reply("$\x06\r"), testing::Reply("$\x06\r")};
      (void)link->Open(name);
      return link;
    };
    return AutoScan(state, ports, open, proto);
  }

  std::array<uint8_t, 41> byteRegs{};
  BoardProtocol proto;
  LinkState state;
  std::string status;
};

// The operations tell the user; the scan only notes which ports refused this user.
TEST_F(ScanWithDeniedPorts, NotesTheRefusedPortsOfTheLastScan) {
  struct Case {
    std::vector<std::string> ports;
    ScanOutcome outcome;
    std::vector<std::string> denied;
  };
  // In the second case the refused port is still noted although the scan ends Found. In the third,
  // the list comes back empty after two scans that had filled it, so each scan replaces it rather
  // than adding to it.
  const Case cases[] = {
      {{"/dev/ttyS9", "/dev/ttyUSB0"}, ScanOutcome::NoDevice, {"/dev/ttyUSB0"}},
      {{"/dev/ttyUSB0", "/dev/board"}, ScanOutcome::Found, {"/dev/ttyUSB0"}},
      {{"/dev/ttyS9"}, ScanOutcome::NoDevice, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scan(c.ports), c.outcome);
    std::vector<std::string> denied;
    for (const DeniedPort& port : state.deniedPorts) {
      denied.push_back(port.name);
      EXPECT_EQ(port.group, "dialout");
    }
    EXPECT_EQ(denied, c.denied);
  }
}

// A path that does not exist fails to open without naming a group, and the opener returns null for
// it, so a missing port never enters the hint.
TEST(QtSerialLinkPermission, MissingPortIsNotADeniedOne) {
  QtSerialLink link;
  EXPECT_FALSE(link.Open("/dev/rfreg-no-such-port"));
  EXPECT_EQ(link.DeniedGroup(), std::nullopt);
  EXPECT_EQ(OpenQtSerialLink("/dev/rfreg-no-such-port"), nullptr);
}

// The file's group may not use it either, so the hint names the serial port group.
TEST(QtSerialLinkPermission, UnreadablePortComesBackClosedNamingDialout) {
  // A file with every permission bit cleared exists but cannot be opened; the skip covers a user
  // for whom it stays readable anyway.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("ttyLocked");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
  if (QFileInfo(path).isReadable()) GTEST_SKIP() << "this user may open any file (root)";

  // Unlike a missing path, a refused one comes back as a closed link rather than null, so the scan
  // can still ask it for its group.
  const std::unique_ptr<SerialLink> link = OpenQtSerialLink(path.toStdString());
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(link->DeniedGroup(), "dialout");
}

}  // namespace
}  // namespace rfreg
