// SPDX-License-Identifier: GPL-3.0-or-later
// The link monitor dock on the simulated board: Load All listed exchange by
// exchange, the filter by command, Pause, Clear and Save as… to a trace file.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "link/qt_serial_link.h"
#include "ops/trace_file.h"
#include "sim/pty_server.h"
#include "tests/ops/expected_frames.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/window_fixture.h"
#include "ui/link_monitor_model.h"

namespace rfreg::uitest {
namespace {

// Checks the link monitor dock on the simulated board, and its model on its own. LinkMonitorTest
// opens the window on a pty-served board, shows the dock through its menu action, reaches the
// table's QSortFilterProxyModel and the LinkMonitorModel behind it, then runs AutoScan; Shown and
// ShownRows read rows through the proxy so the command filter applies. MonitorModelTest builds the
// model with no window and feeds it raw frames through Record, with Cell and Red reading single
// cells. Both flush the model before every read.
class LinkMonitorTest : public WindowFixture {
 protected:
  void SetUp() override {
    OpenOnPtyBoard();
    ASSERT_FALSE(HasFatalFailure());
    Action("mLinkMonitor")->trigger();
    table = Get<QTableView>("Table_Monitor");
    proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
    model = static_cast<ui::LinkMonitorModel*>(proxy->sourceModel());
    // The scan's exchanges come first in the list; the Load All test counts them as two.
    AutoScan();
  }

  // Row `row` as shown (after the filter), its cells joined by " | ".
  std::string Shown(int row) {
    // Every read flushes the model first, so rows recorded since the last flush have reached the
    // proxy.
    model->Flush();
    std::string text;
    for (int c = 0; c < ui::LinkMonitorModel::ColumnCount; ++c) {
      text += (c ? " | " : "") + proxy->index(row, c).data().toString().toStdString();
    }
    return text.substr(text.find(" | ") + 3);  // without the time
  }
  int ShownRows() {
    model->Flush();
    return proxy->rowCount();
  }

  QTableView* table = nullptr;
  QSortFilterProxyModel* proxy = nullptr;
  ui::LinkMonitorModel* model = nullptr;
};

TEST_F(LinkMonitorTest, ListsLoadAllAndFiltersByCommand) {
  EXPECT_TRUE(Get<QDockWidget>("dockLinkMonitor")->isVisible());
  Click("Cmd_loadall");
  const int scan = 2;
  // Load All's exchanges follow the two from the scan, one row each.
  ASSERT_EQ(ShownRows(), scan + static_cast<int>(testing::kLoadAllStartupFrames.size()));
  EXPECT_EQ(Shown(0), "T | $T\\x0D | $\\x06\\x0D | test device | ack");
  EXPECT_EQ(Shown(scan + 5), "WC | $WC050024\\x0D | $\\x06\\x0D | write [05] PLL V = 0x0024 | ack");
  EXPECT_EQ(Shown(scan + 10), "WC | $WC071000\\x0D | $\\x06\\x0D | select Page A 1 | ack");
  EXPECT_EQ(Shown(scan + 11),
            "WC | $WC080000\\x0D | $\\x06\\x0D | write [PA01] WOR I = 0x0000 | ack");

  auto* filter = Get<QComboBox>("Combo_MonitorFilter");
  // Filtering on command D leaves only the device ID exchange.
  filter->setCurrentText("D");
  ASSERT_EQ(ShownRows(), 1);
  EXPECT_EQ(Shown(0), "D | $D1\\x0D | $\\x06\\x0D | set device ID 1 | ack");
  filter->setCurrentText("WB");
  EXPECT_GT(ShownRows(), 0);
  for (int r = 0; r < ShownRows(); ++r) EXPECT_TRUE(Shown(r).starts_with("WB | $WB09")) << r;
  // Index 0 of the filter shows every row again.
  filter->setCurrentIndex(0);
  EXPECT_EQ(ShownRows(), scan + static_cast<int>(testing::kLoadAllStartupFrames.size()));
}

TEST_F(LinkMonitorTest, PauseClearAndSaveAs) {
  Click("Cmd_MonitorClear");
  EXPECT_EQ(ShownRows(), 0);
  // Paused, the list stands still, but what happens is recorded and shown afterwards.
  Click("Cmd_MonitorPause");
  Click("Cmd_Strobe_1");
  EXPECT_EQ(ShownRows(), 0);
  // Recorded counts the paused exchange although no row is shown.
  EXPECT_EQ(model->Recorded(), 1u);
  Click("Cmd_MonitorPause");
  Click("Cmd_Strobe_3");
  // Resuming shows the paused strobe first, then the new one.
  ASSERT_EQ(ShownRows(), 2);
  EXPECT_EQ(Shown(0), "WS | $WS01\\x0D | $\\x06\\x0D | strobe IDLE | ack");
  EXPECT_EQ(Shown(1), "WS | $WS03\\x0D | $\\x06\\x0D | strobe PLL | ack");

  const std::string dir = (std::filesystem::temp_directory_path() / "rfreg-monitor-save").string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/link.trace";
  DialogScript dialogs;
  dialogs.Then(DialogScript::ChooseFile(QString::fromStdString(path)));
  Click("Cmd_MonitorSave");
  // One dialog means the file chooser alone, with no error box after it; on failure the last
  // dialog's text is printed.
  ASSERT_EQ(dialogs.Seen().size(), 1u) << dialogs.Seen().back().text.toStdString();
  std::vector<Exchange> read;
  std::string error;
  ASSERT_TRUE(ReadTraceFile(path, read, &error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(ExchangeWords(read[0]), "strobe IDLE");
  EXPECT_EQ(ExchangeWords(read[1]), "strobe PLL");
  // Send times survive the round trip through the trace file.
  EXPECT_EQ(read[1].sentAt, model->At(1).sentAt);
  std::filesystem::remove_all(dir);
}

// The model alone, fed trace records as the protocol gives them.
class MonitorModelTest : public ::testing::Test {
 protected:
  static Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }
  std::string Cell(int row, int column, int role = Qt::DisplayRole) {
    model.Flush();
    return model.index(row, column).data(role).toString().toStdString();
  }
  bool Red(int row) {
    model.Flush();
    return model.index(row, ui::LinkMonitorModel::Answer).data(Qt::ForegroundRole).isValid();
  }
  // No parent, the default row capacity and a byte limit of 64 KiB, the bound the flood test
  // checks.
  ui::LinkMonitorModel model{nullptr, ui::LinkMonitorModel::kCapacity, 64 * 1024};
};

TEST_F(MonitorModelTest, FloodIsBoundedByBytesKeepingEachChunksStartAndLength) {
  // Each chunk is 10000 bytes, '#' and 9999 'Z's; a thousand of them make about 10 MB, far over
  // the 64 KiB limit.
  const Bytes chunk = B("#" + std::string(9999, 'Z'));
  for (int i = 0; i < 1000; ++i) model.Record(TraceDirection::Discarded, chunk);
  model.Record(TraceDirection::Sent, B("$T\r"));
  model.Record(TraceDirection::Received, B("$\x06\r"));
  model.Flush();
  EXPECT_LE(model.HeldBytes(), 64u * 1024);
  const int rows = model.rowCount();
  ASSERT_GT(rows, 10);
  ASSERT_LT(rows, 1000);
  EXPECT_EQ(static_cast<size_t>(rows), model.Recorded());
  // A long chunk keeps its first kKeptBytes bytes, then an ellipsis and its full length in bytes.
  const std::string kept = "#" + std::string(ui::LinkMonitorModel::kKeptBytes - 1, 'Z');
  EXPECT_EQ(Cell(rows - 2, ui::LinkMonitorModel::Reply), kept + " \u2026 (10000 bytes)");
  EXPECT_EQ(Cell(rows - 2, ui::LinkMonitorModel::Meaning), "late bytes discarded");
  // The newest rows stay, the oldest go.
  EXPECT_EQ(Cell(rows - 1, ui::LinkMonitorModel::Reply), "$\\x06\\x0D");
  EXPECT_EQ(Cell(rows - 1, ui::LinkMonitorModel::Answer), "ack");
}

TEST_F(MonitorModelTest, AnExchangeWithoutItsReplyWaitsUntilTheNextFrame) {
  // A sent frame shows "waiting" until its reply arrives.
  model.Record(TraceDirection::Sent, B("$WC050024\r"));
  EXPECT_EQ(Cell(0, ui::LinkMonitorModel::Answer), "waiting");
  EXPECT_FALSE(Red(0));
  model.Record(TraceDirection::Received, B("$\x06\r"));
  EXPECT_EQ(Cell(0, ui::LinkMonitorModel::Answer), "ack");
  model.Record(TraceDirection::Sent, B("$RC0F\r"));
  EXPECT_EQ(Cell(1, ui::LinkMonitorModel::Answer), "waiting");
  // The next frame means the reply is not coming.
  model.Record(TraceDirection::Sent, B("$WS03\r"));
  // The unanswered exchange turns to "time-out" and gets a foreground color, which Red reads; the
  // new frame now waits.
  EXPECT_EQ(Cell(1, ui::LinkMonitorModel::Answer), "time-out");
  EXPECT_TRUE(Red(1));
  EXPECT_EQ(Cell(2, ui::LinkMonitorModel::Answer), "waiting");
}

TEST_F(MonitorModelTest, PausedRecordingGoesOnAndAppearsOnResume) {
  model.SetPaused(true);
  model.Record(TraceDirection::Sent, B("$WS03\r"));
  model.Record(TraceDirection::Received, B("$\x06\r"));
  // While paused, Flush adds no rows, yet the trace text already holds both frames.
  model.Flush();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.TraceText().empty(), false);
  // Resuming alone, with no further Flush, brings the exchange in as one row with its reply.
  model.SetPaused(false);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(Cell(0, ui::LinkMonitorModel::Meaning), "strobe PLL");
  EXPECT_EQ(Cell(0, ui::LinkMonitorModel::Answer), "ack");
}

}  // namespace
}  // namespace rfreg::uitest
