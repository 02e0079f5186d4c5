// SPDX-License-Identifier: GPL-3.0-or-later
// The operations in-process, on the Qt serial link to rfreg-sim: what the window
// sees of a run (the image, the host calls), which the command line cannot show.
#include <QCoreApplication>

#include "document/document.h"
#include "e2e_harness.h"
#include "link/qt_serial_link.h"
#include "ops/operations.h"
#include "tests/ops/expected_frames.h"

namespace rfreg::testing {
namespace {

// Records the order of busy and enable calls and counts message boxes, leaving the answer to each
// box to QuietHost.
class WindowHost : public QuietHost {
 public:
  std::vector<std::string> events;
  int boxes = 0;
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    ++boxes;
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
  void SetBusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
  void SetMainWindowEnabled(bool on) override { events.push_back(on ? "enabled" : "disabled"); }
};

class OpsOnPty : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt keeps using the argc and argv it is given, so they are static and outlive the
    // application, which is created once for the whole suite and never deleted.
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) app_ = new QCoreApplication(argc, argv);
  }

  void Scan(const SimBoard& board) {
    ops.AutoScan({board.Link()}, OpenQtSerialLink);
    ASSERT_TRUE(ops.link().DeviceFound);
    // Clearing after the scan leaves only the calls made by the test's own operation.
    host.events.clear();
    host.boxes = 0;
  }

  static inline QCoreApplication* app_ = nullptr;
  Document document;
  // panel refers into document, and ops takes panel and host, so these members must stay declared
  // in this order.
  Panel& panel = document.panel();
  WindowHost host;
  Operations ops{panel, host};
};

TEST_F(OpsOnPty, LoadAllLeavesTheImageAsItWas) {
  SimBoard board;
  ASSERT_TRUE(board.Ready());
  Scan(board);
  const RegisterImage before = panel.image;
  ops.LoadAll();
  // FramesSince(2) skips the scan's two frames; the expected startup frames each gain their
  // trailing CR.
  EXPECT_EQ(board.FramesSince(2), [] {
    std::vector<std::string> f = kLoadAllStartupFrames;
    for (auto& s : f) s += '\r';
    return f;
  }());
  EXPECT_EQ(panel.image.MainReg, before.MainReg);
  EXPECT_EQ(panel.image.PageAReg, before.PageAReg);
  EXPECT_EQ(panel.image.PageBReg, before.PageBReg);
  EXPECT_EQ(ops.LastResult(), OpResult::Ok);
}

TEST_F(OpsOnPty, BoardGoneAfterLoadAllLeavesTheWindowUsable) {
  // The board goes away after the scan's 2 frames, 1 more frame and the Load All frames.
  SimBoard board({"--disconnect-after", std::to_string(2 + 1 + kLoadAllStartupFrames.size())});
  ASSERT_TRUE(board.Ready());
  Scan(board);
  ops.InitRF();
  const std::string lost = "The board on " + board.Link() + " is lost";
  EXPECT_EQ(panel.Status(), lost);
  EXPECT_EQ(ops.ConnectionText(), "Board lost: " + board.Link());
  // The window is made busy and disabled, then enabled and idle again, in that nested order, with
  // no message box shown.
  EXPECT_EQ(host.events, (std::vector<std::string>{"busy", "disabled", "enabled", "idle"}));
  EXPECT_EQ(host.boxes, 0);
  EXPECT_FALSE(ops.Busy());
  // Later commands try the port once more and fail at once instead of hanging.
  ops.ResetChip();
  EXPECT_EQ(panel.Status(), lost);
}

}  // namespace
}  // namespace rfreg::testing
