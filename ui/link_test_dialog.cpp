// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/link_test_dialog.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <iterator>
#include <utility>

#include "document/document.h"
#include "export/exports.h"
#include "ops/operations.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace rfreg::ui {

namespace {

// Filters in the core's "description|pattern" pair form, as FileDialogRequest takes them.
constexpr char kCsvFilter[] = "CSV Files(*.csv)|*.csv|All Files(*.*)|*.*";
constexpr char kSettingsFilter[] = "cfg Files(*.cfg)|*.cfg|All Files(*.*)|*.*";
constexpr char kTitle[] = "Link test";
// How often drawTimer_ moves the queued points into the charts while a test runs.
constexpr int kDrawEveryMs = 250;
// Points a series gets at most; longer runs are drawn at every k-th packet.
constexpr int kMostPoints = 1000;
// The choices kept between runs.
constexpr char kPacketsKey[] = "linkTest/packets";
constexpr char kPayloadKey[] = "linkTest/payload";
constexpr char kSeedKey[] = "linkTest/seed";

// The payload choices, in the order of the box.
struct PayloadChoice {
  const char* caption;
  PayloadKind kind;
};
// The payload box's index is used directly into this array, both in Render and in Start. The order
// of these entries must therefore match the box's items, and the saved index is clamped to this
// array's size.
constexpr PayloadChoice kPayloads[] = {
    {"Counter (0, 1, 2, ...)", PayloadKind::Counter},
    {"TX FIFO data (ID/FIFO tab)", PayloadKind::File},
    {"Random bytes, new every packet", PayloadKind::Random},
};

QChart* NewChart(const QString& name, const QString& title) {
  auto* chart = new QChart();
  chart->setObjectName(name);
  chart->setTitle(title);
  return chart;
}

// `format` as printf's: "%d", "%.3f".
QValueAxis* Axis(QChart* chart, const QString& title, Qt::Alignment where, const char* format) {
  // The axis is parented to the chart and added to it, so series can attach to it afterwards.
  auto* axis = new QValueAxis(chart);
  axis->setTitleText(title);
  axis->setLabelFormat(format);
  chart->addAxis(axis, where);
  return axis;
}

// Works alike for line, area and scatter series. The series is added to the chart before
// attachAxis so the chart can bind it.
template <class Series>
void Attach(QChart* chart, Series* series, QValueAxis* x, QValueAxis* y) {
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

// A row caption whose mnemonic goes to `field` (a row of several widgets has none).
QLabel* Buddy(const QString& caption, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(field);
  return label;
}

// The minimum size keeps both charts readable side by side.
QChartView* View(QChart* chart, const QString& name, QWidget* parent) {
  auto* view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 280);
  return view;
}

}  // namespace

// A board the window does not use: its own settings, operations and port, for the
// length of one test. Its messages are kept to say why it could not be reached.
class LinkTestDialog::OtherBoard : public QuietHost {
 public:
  // ops is built from the settings' panel and from this host. This relies on settings being
  // declared before ops, so it is constructed first.
  OtherBoard() : ops(settings.panel(), *this) {}
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override {
    // Only the last message is kept. BoardOn shows it when the scan finds no board.
    message = text;
    return QuietHost::MessageBox(text, title, icon, buttons);
  }
  // The window goes on serving its events while this board waits.
  void Pump() override { QCoreApplication::processEvents(); }

  Document settings;
  Operations ops;
  std::string message;
};

// Widgets are created, laid out and connected in that order. The saved choices are applied last,
// and Render then sets which controls are enabled.
LinkTestDialog::LinkTestDialog(MainWindow& window) : QDialog(&window), window_(window) {
  setObjectName("Form_LinkTest");
  setWindowTitle(kTitle);

  tx_ = new QComboBox(this);
  tx_->setObjectName("Combo_LinkTx");
  rx_ = new QComboBox(this);
  rx_->setObjectName("Combo_LinkRx");
  settingsFile_ = new QLineEdit(this);
  settingsFile_->setObjectName("Text_LinkSettings");
  settingsFile_->setPlaceholderText("the window's settings");
  settingsFile_->setToolTip(
      "Settings file for the board that is not the one in use; empty: the window's settings");
  browse_ = new QPushButton("&Browse...", this);
  browse_->setObjectName("Cmd_LinkSettingsBrowse");
  packets_ = new QSpinBox(this);
  packets_->setObjectName("Text_LinkPackets");
  // BuildChart and ClearPlot derive the x range and the plotting stride from this count.
  packets_->setRange(1, 1000000);
  packets_->setValue(100);
  payload_ = new QComboBox(this);
  payload_->setObjectName("Combo_LinkPayload");
  for (const PayloadChoice& c : kPayloads) payload_->addItem(c.caption);
  seed_ = new QSpinBox(this);
  seed_->setObjectName("Text_LinkSeed");
  seed_->setRange(0, 999999999);
  seed_->setValue(1);
  seed_->setPrefix("seed ");
  // Render enables the seed box, and only for the random payload.
  seed_->setEnabled(false);

  start_ = new QPushButton("&Start", this);
  start_->setObjectName("Cmd_LinkStart");
  start_->setDefault(true);
  stop_ = new QPushButton("S&top", this);
  stop_->setObjectName("Cmd_LinkStop");
  saveCsv_ = new QPushButton("Save &CSV...", this);
  saveCsv_->setObjectName("Cmd_LinkSaveCsv");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("Progress_Link");
  bar_->setValue(0);
  note_ = new QLabel(this);
  note_->setObjectName("Lbl_LinkNote");
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_ = new QLabel(this);
  summary_->setObjectName("Lbl_LinkSummary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // BuildChart reads packets_, so it must run after the spin box exists.
  BuildChart();
  // The plot is drawn a few times a second, not at every packet: drawing it takes the
  // time of the boards' waits, which would slow the packets down.
  drawTimer_ = new QTimer(this);
  drawTimer_->setInterval(kDrawEveryMs);
  connect(drawTimer_, &QTimer::timeout, this, [this] { Draw(); });

  auto* boards = new QFormLayout;
  boards->addRow("Trans&mitter", tx_);
  boards->addRow("&Receiver", rx_);
  auto* file = new QHBoxLayout;
  file->addWidget(settingsFile_, 1);
  file->addWidget(browse_);
  // The row holds two widgets, so the label's mnemonic is pointed at the text field explicitly.
  boards->addRow(Buddy("&Other board's settings", settingsFile_, this), file);
  auto* what = new QHBoxLayout;
  what->addWidget(packets_);
  what->addWidget(payload_, 1);
  what->addWidget(seed_);
  boards->addRow(Buddy("&Packets", packets_, this), what);
  auto* run = new QHBoxLayout;
  run->addWidget(start_);
  run->addWidget(stop_);
  run->addWidget(bar_, 1);
  run->addWidget(saveCsv_);
  auto* charts = new QHBoxLayout;
  charts->addWidget(View(perChart_, "ChartView_LinkPer", this), 1);
  charts->addWidget(View(rssiChart_, "ChartView_LinkRssi", this), 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boards);
  layout->addLayout(run);
  layout->addWidget(note_);
  layout->addWidget(summary_);
  layout->addLayout(charts, 1);

  connect(browse_, &QPushButton::clicked, this, [this] { ChooseSettingsFile(); });
  // A change of payload can enable or disable the seed box.
  connect(payload_, &QComboBox::currentIndexChanged, this, [this] { Render(); });
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(saveCsv_, &QPushButton::clicked, this, [this] { AskSaveCsv(); });
  // Closing the window during a test ends the test first.
  window_.installEventFilter(this);
  const QSettings kept;
  packets_->setValue(kept.value(kPacketsKey, 100).toInt());
  // A saved index outside the payload list is clamped to 0..2, so kPayloads is never indexed out
  // of range.
  payload_->setCurrentIndex(std::clamp(kept.value(kPayloadKey, 0).toInt(), 0,
                                       static_cast<int>(std::size(kPayloads)) - 1));
  seed_->setValue(kept.value(kSeedKey, 1).toInt());
  Render();
}

LinkTestDialog::~LinkTestDialog() {
  window_.removeEventFilter(this);
}

void LinkTestDialog::BuildChart() {
  perChart_ = NewChart("Chart_LinkPer", "Packet error rate");
  perPackets_ = Axis(perChart_, "Packet", Qt::AlignBottom, "%d");
  perAxis_ = Axis(perChart_, "PER", Qt::AlignLeft, "%.3f");
  perLow_ = new QLineSeries(perChart_);
  perHigh_ = new QLineSeries(perChart_);
  // The area fills between the upper and lower bound series. Both belong to the chart and are
  // filled by Draw.
  interval_ = new QAreaSeries(perHigh_, perLow_);
  interval_->setName("95% interval");
  interval_->setOpacity(0.35);
  Attach(perChart_, interval_, perPackets_, perAxis_);
  per_ = new QLineSeries(perChart_);
  per_->setName("PER");
  Attach(perChart_, per_, perPackets_, perAxis_);

  rssiChart_ = NewChart("Chart_LinkRssi", "RSSI of each packet received");
  rssiPackets_ = Axis(rssiChart_, "Packet", Qt::AlignBottom, "%d");
  rssiAxis_ = Axis(rssiChart_, "RSSI reading (ADC[7:0])", Qt::AlignLeft, "%d");
  rssi_ = new QScatterSeries(rssiChart_);
  rssi_->setName("RSSI");
  rssi_->setMarkerSize(6);
  Attach(rssiChart_, rssi_, rssiPackets_, rssiAxis_);
  // Sizes the axes from the spin box's current value. Start calls ClearPlot again with the count
  // actually chosen.
  ClearPlot(packets_->value());
}

void LinkTestDialog::ClearPlot(int total) {
  for (QLineSeries* s : {per_, perLow_, perHigh_}) s->clear();
  rssi_->clear();
  // The x axis runs from 1 to at least 2, so a one-packet test does not get an empty range.
  for (QValueAxis* x : {perPackets_, rssiPackets_}) x->setRange(1, std::max(total, 2));
  // The PER axis starts at 0..0.05, and Draw only ever widens it.
  perAxis_->setRange(0, 0.05);
  rssiAxis_->setRange(0, 255);
  // -1 marks that no RSSI has been seen yet, for Draw's running minimum and maximum.
  rssiLow_ = rssiHigh_ = -1;
  pending_ = {};
  // live_ points into the running test's result. Clearing it keeps Draw from reading a result that
  // is gone.
  live_ = nullptr;
  liveIndex_ = liveTotal_ = 0;
  // Rounds up. 2500 packets give (2500 + 999) / 1000 = 3, so every 3rd packet is plotted, plus the
  // first and last: 835 points.
  plotEvery_ = std::max(1, (total + kMostPoints - 1) / kMostPoints);
}

// While a test runs, every control that chooses the test is disabled and, of the buttons, only
// Stop is enabled. Save CSV needs a finished result holding at least one packet.
void LinkTestDialog::Render() {
  const bool idle = !running_;
  for (QWidget* w :
       std::initializer_list<QWidget*>{tx_, rx_, settingsFile_, browse_, packets_, payload_}) {
    w->setEnabled(idle);
  }
  seed_->setEnabled(idle && kPayloads[payload_->currentIndex()].kind == PayloadKind::Random);
  start_->setEnabled(idle);
  stop_->setEnabled(running_);
  saveCsv_->setEnabled(idle && result_ && !result_->packets.empty());
}

// The window's board counts as in use only when a device was found on an open port. Otherwise an
// empty name is returned.
std::string LinkTestDialog::BoardInUse() const {
  const LinkState& link = window_.operations().link();
  return link.DeviceFound && link.port ? link.port->Name() : std::string();
}

// Refilling is skipped while a test runs. Both selections are remembered by port name and restored
// once the lists are rebuilt.
void LinkTestDialog::FillPorts() {
  if (running_) return;
  const QString keptTx = tx_->currentData().toString();
  const QString keptRx = rx_->currentData().toString();
  const std::string inUse = BoardInUse();
  for (QComboBox* box : {tx_, rx_}) box->clear();
  for (const PortInfo& port : window_.ports().ports) {
    QString caption = Q(port.name);
    if (!port.description.empty()) caption += " (" + Q(port.description) + ")";
    if (port.name == inUse) caption += " - board in use";
    // The port name is stored as item data, so a choice is found again even when its caption
    // changes.
    for (QComboBox* box : {tx_, rx_}) box->addItem(caption, Q(port.name));
  }
  const auto choose = [](QComboBox* box, const QString& name) {
    const int at = box->findData(name);
    if (at >= 0) box->setCurrentIndex(at);
    return at >= 0;
  };
  // The transmitter keeps its previous port, or else falls back to the board in use.
  if (!choose(tx_, keptTx)) choose(tx_, Q(inUse));
  // The receiver is chosen again when its old port is gone or when it equals the transmitter. Take
  // ports [ttyS0 with no description, ttyUSB0 "adapter", ttyUSB1 "adapter"] with the transmitter
  // on ttyUSB1. The pick starts at ttyS0 and moves to ttyUSB0, which has a description. With a
  // single port nothing is picked, and Start then refuses.
  if (!choose(rx_, keptRx) || rx_->currentIndex() == tx_->currentIndex()) {
    // The first other port that says what it is (an adapter, a simulated board) before
    // a bare one such as a mainboard's /dev/ttyS0.
    int pick = -1;
    const auto& ports = window_.ports().ports;
    for (int i = 0; i < rx_->count(); ++i) {
      if (i == tx_->currentIndex()) continue;
      // rx_'s items were added in the order of ports, so i indexes both alike.
      if (pick < 0 || (ports[static_cast<size_t>(pick)].description.empty() &&
                       !ports[static_cast<size_t>(i)].description.empty())) {
        pick = i;
      }
    }
    if (pick >= 0) rx_->setCurrentIndex(pick);
  }
}

void LinkTestDialog::ChooseSettingsFile() {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kSettingsFilter;
  // The current text is offered as the dialog's starting file name.
  request.fileName = settingsFile_->text().toStdString();
  if (auto path = window_.FileDialog(request)) settingsFile_->setText(Q(*path));
}

// Returns the window's own operations when `port` is the board in use. Otherwise it builds an
// OtherBoard in `own`, so the caller keeps it and its port for the whole run. On any failure the
// reason goes to note_ and nullptr is returned.
Operations* LinkTestDialog::BoardOn(const std::string& port, const std::string& who,
                                    std::unique_ptr<OtherBoard>& own) {
  if (port == BoardInUse()) return &window_.operations();
  own = std::make_unique<OtherBoard>();
  const std::string file = settingsFile_->text().trimmed().toStdString();
  std::string error;
  if (file.empty()) {
    // With no file given, the other board copies the window's current panel.
    own->settings.panel().Restore(window_.panel().Snapshot());
  } else if (!own->settings.Open(file, &error)) {
    note_->setText(Q(error));
    return nullptr;
  }
  // Settings that are refused are reported before the port is scanned.
  const std::string refusal = LinkRefusal(own->settings.panel(), who);
  if (!refusal.empty()) {
    note_->setText(Q(refusal));
    return nullptr;
  }
  note_->setText("Looking for the " + Q(who).toLower() + " on " + Q(port) + "...");
  // Scans only this one port, through the window's port opener.
  own->ops.AutoScan({port}, window_.ports().opener);
  if (!own->ops.link().DeviceFound) {
    // A host message raised during the scan is preferred, because it says more than the panel's
    // status.
    note_->setText(Q(who + " " + port + ": " +
                     (own->message.empty() ? own->ops.panel().Status() : own->message)));
    return nullptr;
  }
  return &own->ops;
}

// The whole test runs inside this call. LinkTest returns only after the last packet or a stop, and
// the window's events go on being served meanwhile, so draws, Stop and close requests are handled
// during it.
void LinkTestDialog::Start() {
  if (running_) return;
  Operations& ops = window_.operations();
  // Asked for during a reading of the status watch: runs when it ends.
  if (ops.AfterPoll([this] { Start(); })) return;
  if (ops.Busy()) {
    note_->setText("The board in use is busy with another operation");
    return;
  }
  const std::string txPort = tx_->currentData().toString().toStdString();
  const std::string rxPort = rx_->currentData().toString().toStdString();
  // The two boxes must name different ports. An empty list gives empty names, which are refused
  // here.
  if (txPort.empty() || rxPort.empty() || txPort == rxPort) {
    note_->setText("Choose two ports: the link test needs a transmitter and a receiver");
    return;
  }
  // Settings that cannot carry packets are said before any port is opened.
  const std::string inUse = BoardInUse();
  // Only the board in use is checked here. The other board's settings are checked in BoardOn,
  // after its file has been read.
  for (const auto& [port, who] : {std::pair{txPort, "Transmitter"}, {rxPort, "Receiver"}}) {
    if (port != inUse) continue;
    const std::string refusal = LinkRefusal(window_.panel(), who);
    if (!refusal.empty()) {
      note_->setText(Q(refusal));
      return;
    }
  }

  // The choices are saved at the start, so they are kept even by a run that fails.
  QSettings kept;
  kept.setValue(kPacketsKey, packets_->value());
  kept.setValue(kPayloadKey, payload_->currentIndex());
  kept.setValue(kSeedKey, seed_->value());
  // running_ is set before Render so the controls lock, and the main window stays disabled for the
  // whole run.
  running_ = true;
  stopped_ = false;
  Render();
  window_.SetMainWindowEnabled(false);
  // Declared here so that the other boards live through LinkTest. They are reset below to free
  // their ports.
  std::unique_ptr<OtherBoard> ownTx, ownRx;
  Operations* tx = BoardOn(txPort, "Transmitter", ownTx);
  // The receiver is looked for only once the transmitter was found, so only one failure note is
  // written.
  Operations* rx = tx != nullptr ? BoardOn(rxPort, "Receiver", ownRx) : nullptr;
  if (tx != nullptr && rx != nullptr) {
    LinkTestOptions options;
    options.packets = packets_->value();
    options.payload = kPayloads[payload_->currentIndex()].kind;
    // The file payload comes from the window's board's TX FIFO data, whichever board transmits.
    options.fileBytes = ops.protocol().TxFifoData;
    options.seed = static_cast<uint32_t>(seed_->value());
    ClearPlot(options.packets);
    bar_->setRange(0, options.packets);
    bar_->setValue(0);
    note_->setText(Q("Sending " + std::to_string(options.packets) + " packets from " + txPort +
                     " to " + rxPort));
    summary_->clear();
    drawTimer_->start();
    // The dialog serves as the test's progress sink: Packet is called for each packet, and
    // Cancelled is asked whether to stop.
    result_ = tx->LinkTest(*rx, options, *this);
    drawTimer_->stop();
    // soFar belonged to LinkTest, so live_ is cleared before the last Draw, which then uses only
    // the points already queued.
    live_ = nullptr;
    Draw();
    // A refusal is reported before a failure, and either one before the plain outcome.
    if (!result_->refusal.empty()) {
      note_->setText(Q(result_->refusal));
    } else if (!result_->failure.empty()) {
      note_->setText(Q(result_->failure));
    } else {
      note_->setText(result_->cancelled ? "Stopped" : "Completed");
    }
    ShowSummary(*result_);
  }
  // The boards opened here let go of their ports.
  ownTx.reset();
  ownRx.reset();
  window_.SetMainWindowEnabled(true);
  running_ = false;
  Render();
  // A close asked for during the test was held back by eventFilter. It is posted now, after the
  // ports are released and the window is enabled again, through a zero-time timer so it runs from
  // the event loop.
  if (closeWindow_) {
    closeWindow_ = false;
    QTimer::singleShot(0, &window_, &QWidget::close);
  }
}

void LinkTestDialog::ShowSummary(const LinkTestResult& result) {
  QStringList lines;
  for (const std::string& line : LinkTestSummary(result)) lines << Q(line);
  summary_->setText(lines.join('\n'));
}

// Called for each packet during LinkTest. It only queues points, and Draw moves them onto the
// charts on the timer.
void LinkTestDialog::Packet(const PacketRow& row, const LinkTestResult& soFar, int total) {
  live_ = &soFar;
  liveIndex_ = row.index;
  liveTotal_ = total;
  // A long run is drawn at every k-th packet: the plot keeps its shape.
  if (row.index % plotEvery_ != 0 && row.index != 1 && row.index != total) return;
  // No PER point is queued while Per() has no value yet.
  if (const auto per = soFar.Per()) {
    pending_.per << QPointF(row.index, per->value);
    pending_.low << QPointF(row.index, per->low);
    pending_.high << QPointF(row.index, per->high);
  }
  // Only packets that came with an RSSI reading get a point.
  if (row.rssi) pending_.rssi << QPointF(row.index, *row.rssi);
}

// Applies the queued points and updates the bar and the summary. It is called by drawTimer_ and
// once more at the end of Start.
void LinkTestDialog::Draw() {
  if (liveTotal_ > 0) {
    bar_->setRange(0, liveTotal_);
    bar_->setValue(liveIndex_);
  }
  if (live_ != nullptr) ShowSummary(*live_);
  if (!pending_.per.isEmpty()) {
    double high = 0;
    for (const QPointF& p : std::as_const(pending_.high)) high = std::max(high, p.y());
    per_->append(pending_.per);
    perLow_->append(pending_.low);
    perHigh_->append(pending_.high);
    // The interval's top stays in view; a good link keeps the scale fine.
    const double top = std::min(1.0, std::max(0.05, high * 1.1));
    if (top > perAxis_->max()) {
      perAxis_->setRange(0, top);
      perAxis_->applyNiceNumbers();
    }
  }
  if (!pending_.rssi.isEmpty()) {
    rssi_->append(pending_.rssi);
    const int before = rssiLow_;
    for (const QPointF& p : std::as_const(pending_.rssi)) {
      const int value = static_cast<int>(p.y());
      rssiLow_ = rssiLow_ < 0 ? value : std::min(rssiLow_, value);
      rssiHigh_ = std::max(rssiHigh_, value);
    }
    // Rescales when the lowest reading dropped or the highest passed the axis top. A margin of 10
    // counts is added on each side, kept within 0..255.
    if (before != rssiLow_ || rssiAxis_->max() < rssiHigh_ + 1) {
      rssiAxis_->setRange(std::max(0, rssiLow_ - 10), std::min(255, rssiHigh_ + 10));
      rssiAxis_->applyNiceNumbers();
    }
  }
  // Each point is handed over only once, so the next Draw cannot append it again.
  pending_ = {};
}

// Polled by the running test. reject and the window's close set it.
bool LinkTestDialog::Cancelled() {
  return stopped_;
}

// Without a result it fails with a message. Otherwise it writes the CSV of the last result through
// WriteFileAtomically.
bool LinkTestDialog::SaveCsv(const std::string& path, std::string* error) const {
  if (!result_) {
    if (error != nullptr) *error = "No link test has run";
    return false;
  }
  return WriteFileAtomically(path, LinkTestCsv(*result_), error);
}

void LinkTestDialog::AskSaveCsv() {
  FileDialogRequest request;
  request.save = true;
  request.title = "Save CSV";
  request.filter = kCsvFilter;
  // Offered as the starting file name.
  request.fileName = "link-test.csv";
  const std::optional<std::string> path = window_.FileDialog(request);
  if (!path) return;
  std::string error;
  if (!SaveCsv(*path, &error)) {
    window_.MessageBox(error, kTitle, MsgIcon::Critical, MsgButtons::Ok);
  } else {
    note_->setText(Q("Saved " + *path));
  }
}

// The dialog hides, and the test goes on until its next check of Cancelled. Start re-enables the
// main window afterwards.
void LinkTestDialog::reject() {
  // Closing the dialog stops the test; it ends after the packet in progress.
  if (running_) stopped_ = true;
  QDialog::reject();
}

bool LinkTestDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Close && running_) {
    // The boards are in use until the packet in progress ends; the window closes then.
    stopped_ = true;
    closeWindow_ = true;
    // The close is ignored for now and repeated by Start once the test has ended.
    event->ignore();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog is parented to the window and reused for each show. The action refreshes the port
// lists before showing it.
void AddLinkTest(MainWindow& window) {
  auto* dialog = new LinkTestDialog(window);
  // FillPorts does nothing while a test is running, so showing the dialog then keeps the current
  // choices.
  window.AddAction("mTools", "&Link test...", "mLinkTest", {QKeySequence("Ctrl+L")}, [dialog] {
    dialog->FillPorts();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  });
}

}  // namespace rfreg::ui
