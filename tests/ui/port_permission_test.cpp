// SPDX-License-Identifier: GPL-3.0-or-later
// A port this user may not open: after Auto Scan's own box the window says which
// port refused and how to get access.
#include <QMessageBox>
#include <memory>

#include "tests/link/fake_link.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"

namespace rfreg::uitest {
namespace {

// A link whose Open fails and which names dialout as the group it was refused for.
class RefusingLink : public testing::FakeLink {
 public:
  RefusingLink() { openOk = false; }
  std::optional<std::string> DeniedGroup() const override { return "dialout"; }
};

class PermissionTest : public WindowFixture {
 protected:
  void SetUp() override {
    // Open's result is ignored and the link is returned anyway, so the window sees the refusal
    // from the link itself.
    Open({{{"/dev/ttyUSB0", "USB serial"}}, [](const std::string& name) {
            auto link = std::make_unique<RefusingLink>();
            (void)link->Open(name);
            return std::unique_ptr<SerialLink>(std::move(link));
          }});
  }
};

// Auto Scan shows its own no-device box first, then a warning naming the refused port and the
// group to join; one Ok is scripted for each of the two boxes.
TEST_F(PermissionTest, AutoScanShowsHowToJoinTheGroup) {
  DialogScript dialogs;
  dialogs.Then(DialogScript::Press(QMessageBox::Ok)).Then(DialogScript::Press(QMessageBox::Ok));
  Click("Cmd_AutoScan");
  ASSERT_EQ(dialogs.Seen().size(), 2u);
  EXPECT_EQ(dialogs.Seen()[0].text.toStdString(), "No Device Detected!!");
  const SeenDialog& hint = dialogs.Seen()[1];
  EXPECT_EQ(hint.title.toStdString(), "Serial Port Permission");
  EXPECT_EQ(hint.text.toStdString(),
            "Permission denied on /dev/ttyUSB0.\n"
            "To use it, add yourself to the group dialout:\n"
            "    sudo usermod -aG dialout $USER\n"
            "then log out and log in again.");
  EXPECT_EQ(hint.icon, QMessageBox::Warning);
  EXPECT_EQ(Text("StatusBar1_Panel1"), "No Device Detected");
}

}  // namespace
}  // namespace rfreg::uitest
