// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/board.h"

#include <algorithm>
#include <functional>
#include <future>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "export/board_json.h"
#include "files/durable_replace.h"
#include "files/system_text.h"
#include "link/autoscan.h"
#include "link/open_link.h"
#include "link/ports.h"
#include "link/serial_link.h"
#include "link/sim_link.h"
#include "python/py_values.h"
#include "trace/trace_line.h"

namespace py = pybind11;

namespace rfreg::python {
namespace {

// The name the in-process simulated board goes by, as rfreg-cli --sim scans it.
constexpr char kSimPort[] = "sim";

// Joins with "; ": {"a", "b"} gives "a; b".
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
  return out;
}

// Only Nak, Timeout and Bad count as failures; no other reply kind does.
bool Failed(ReplyKind kind) {
  return kind == ReplyKind::Nak || kind == ReplyKind::Timeout || kind == ReplyKind::Bad;
}

// A sweep stops between its runs when the user presses Ctrl+C.
class StopOnInterrupt : public SweepProgress {
 public:
  // Progress reports are ignored. Cancelled asks the predicate on each call, so the sweep sees a
  // stop as soon as the flag is set.
  explicit StopOnInterrupt(std::function<bool()> stop) : stop_(std::move(stop)) {}
  void Progress(int, int) override {}
  bool Cancelled() override { return stop_(); }

 private:
  std::function<bool()> stop_;
};

// A link test stops between its packets when the user presses Ctrl+C.
class StopBetweenPackets : public LinkTestProgress {
 public:
  // Holds a reference, so the flag must outlive this object. LinkTest's local flag does.
  explicit StopBetweenPackets(const std::atomic<bool>& stop) : stop_(stop) {}
  void Packet(const PacketRow&, const LinkTestResult&, int) override {}
  bool Cancelled() override { return stop_.load(); }

 private:
  const std::atomic<bool>& stop_;
};

// The receiver's port, used from the transmitter's thread during a link test: every
// call runs on the receiver's own link thread (a Qt serial port belongs to the thread
// that opened it), while the calling thread waits. Owns the port meanwhile, so that a
// reconnect of the receiver closes and opens it on its thread too.
class ThreadHopLink : public SerialLink {
 public:
  ThreadHopLink(std::unique_ptr<SerialLink> port, LinkThread& thread)
      : port_(std::move(port)), thread_(thread) {}
  // A port that is still owned is destroyed on the receiver's thread, and the destructor waits for
  // that to finish.
  ~ThreadHopLink() override {
    if (port_) On([this] { port_.reset(); });
  }
  ThreadHopLink(const ThreadHopLink&) = delete;
  ThreadHopLink& operator=(const ThreadHopLink&) = delete;

  // Gives the port back.
  std::unique_ptr<SerialLink> Release() { return std::move(port_); }

  bool Open(const std::string& name) override {
    return On([&] { return port_->Open(name); });
  }
  void Close() override {
    On([&] { port_->Close(); });
  }
  bool IsOpen() const override {
    return On([&] { return port_->IsOpen(); });
  }
  std::string Name() const override {
    return On([&] { return port_->Name(); });
  }
  std::optional<std::string> DeniedGroup() const override {
    return On([&] { return port_->DeniedGroup(); });
  }
  std::optional<LatencySetting> Latency() const override {
    return On([&] { return port_->Latency(); });
  }
  void FlushInput() override {
    On([&] { port_->FlushInput(); });
  }
  bool Write(const Bytes& bytes) override {
    return On([&] { return port_->Write(bytes); });
  }
  size_t WaitForBytes(size_t n, SteadyTime deadline, const std::function<void()>& pump) override {
    return On([&] { return port_->WaitForBytes(n, deadline, pump); });
  }
  Bytes ReadAll() override {
    return On([&] { return port_->ReadAll(); });
  }
  bool HungUp() const override {
    return On([&] { return port_->HungUp(); });
  }
  // A clock: no port state, read here.
  SteadyTime Now() const override { return port_->Now(); }

 private:
  template <class Fn>
  auto On(Fn&& fn) const -> decltype(fn()) {
    std::packaged_task<decltype(fn())()> task(std::forward<Fn>(fn));
    auto done = task.get_future();
    thread_.Post([&task] { task(); });
    return done.get();
  }

  std::unique_ptr<SerialLink> port_;
  LinkThread& thread_;
};

}  // namespace

// Each message box's text is kept, so a failed scan can list it among its reasons. The quiet host
// then answers as it would.
MsgResult ScriptHost::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
  messages.push_back(text);
  return QuietHost::MessageBox(text, title, icon, buttons);
}

// Marks the board in use for one call; a second thread that calls meanwhile is told.
class Board::Use {
 public:
  // Whether the call is one a closed board still answers.
  enum class Closed { Refused, Allowed };

  // exchange sets the flag and returns its old value in one step, so of two threads only one finds
  // the flag false.
  explicit Use(Board& board, Closed closed = Closed::Refused) : board_(board) {
    if (board_.inUse_.exchange(true)) {
      throw std::runtime_error(
          "this rfreg.Board is busy with a command of another thread: a Board serves one "
          "thread at a time");
    }
    // No destructor runs when a constructor throws, so the flag is cleared here by hand.
    if (closed == Closed::Refused && !board_.open_) {
      board_.inUse_ = false;
      throw py::value_error("this rfreg.Board is closed");
    }
  }
  ~Use() { board_.inUse_ = false; }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  Board& board_;
};

Board::Board(const std::string& port, const std::optional<std::string>& trace)
    : ops_(document_.panel(), host_) {
  // Operations stop when stop_ is set, which OnLinkThread does on Ctrl+C.
  ops_.protocol().SetStopRequest([this] { return stop_.load(); });
  if (trace) {
    const std::string foreign = ForeignLinkOnTheWay(*trace);
    if (!foreign.empty()) {
      RaiseFileError("cannot write the trace file " + *trace + ": " + ForeignLinkText(foreign));
    }
    // The trace file is emptied when it is opened, and OnTrace then writes one line per frame.
    trace_.open(*trace, std::ios::binary | std::ios::trunc);
    if (!trace_) RaiseFileError("cannot write the trace file " + *trace);
  }
  ops_.protocol().SetTrace([this](TraceDirection d, const Bytes& bytes) { OnTrace(d, bytes); });
  // "sim" is kept as it is, and any other name goes through ResolvePortName. When the name is
  // "sim", an in-process board answers instead of a port.
  const std::string name = port == kSimPort ? port : ResolvePortName(port);
  if (name == kSimPort) simBoard_ = std::make_unique<sim::Board>();
  std::vector<std::string> why;
  // The scan tries this one name. The opener gives a link to the simulated board or opens the real
  // port, and each reason a real open fails for is kept in why.
  const auto scan = [this, &name, &why] {
    ops_.AutoScan({name}, [this, &why](const std::string& n) -> std::unique_ptr<SerialLink> {
      if (simBoard_) {
        auto link = std::make_unique<SimLink>(*simBoard_);
        if (!link->Open(n)) return nullptr;
        return link;
      }
      return OpenLink(n, [&why](const std::string& text) { why.push_back(text); });
    });
  };
  // Any exception, not only an interrupt, closes the link before it goes on to Python.
  try {
    Run(scan);
  } catch (...) {
    // Stopped by Ctrl+C: a port the scan opened is closed on its own thread.
    CloseLink();
    throw;
  }
  // With no board found, the reasons are the open failures first, then any message box texts. They
  // are joined with "; " into the error.
  if (!ops_.link().DeviceFound) {
    CloseLink();
    std::vector<std::string> reasons = why;
    reasons.insert(reasons.end(), host_.messages.begin(), host_.messages.end());
    BoardFailure f;
    f.command = "scan";
    f.reason = Joined(reasons);
    f.status = StatusText();
    f.log = LogText();
    f.message = "no board answered on " + name + ": " + f.reason;
    RaiseBoardError(f);
  }
  // port_ takes the link's own name, which may differ from the name given; LinkTest compares these
  // names.
  port_ = ops_.protocol().Link()->Name();
  open_ = true;
}

Board::~Board() {
  // Python is letting go of the board: nothing can be raised any more.
  try {
    CloseLink();
  } catch (...) {
  }
}

// Close is allowed on a closed board and does nothing then, so it can be called twice.
void Board::Close() {
  const Use use(*this, Use::Closed::Allowed);
  if (!open_) return;
  open_ = false;
  CloseLink();
}

// Log, status and connection text stay readable after Close.
std::string Board::Log() {
  const Use use(*this, Use::Closed::Allowed);
  return LogText();
}

std::string Board::Status() {
  const Use use(*this, Use::Closed::Allowed);
  return StatusText();
}

std::string Board::Connection() {
  const Use use(*this, Use::Closed::Allowed);
  return ops_.ConnectionText();
}

// The protocol lets go of the link before the port is closed and freed, all on the link thread.
void Board::CloseLink() {
  OnLinkThread([this] {
    ops_.protocol().SetLink(nullptr);
    if (ops_.link().port) ops_.link().port->Close();
    ops_.link().port.reset();
  });
}

void Board::OnLinkThread(const std::function<void()>& job) {
  OnLinkThread(job, stop_);
}

// The GIL is released while waiting and taken back each time Wait returns false. Python's signal
// handlers thus get to run between waits.
void Board::OnLinkThread(const std::function<void()>& job, std::atomic<bool>& stop) {
  const std::shared_ptr<LinkThread::Call> call = thread_.Post(job);
  {
    py::gil_scoped_release release;
    while (!call->Wait()) {
      py::gil_scoped_acquire gil;
      // Python's handler of the signal runs here: KeyboardInterrupt for Ctrl+C, on the
      // main thread.
      if (!pending_ && PyErr_CheckSignals() != 0) {
        pending_ = std::make_unique<py::error_already_set>();
        stop = true;
        // A scan waiting for a network port asks its stop request again.
        WakeWaitingScans();
      }
    }
  }
  // The script asked to stop: that is what it hears, whatever the job threw.
  if (pending_) return;
  // Without an interrupt, an exception the job threw on the link thread is thrown again here.
  call->Rethrow();
}

void Board::OnTrace(TraceDirection d, const Bytes& bytes) {
  // Times are measured from start_, and both the trace lines and the exchange decoder use them.
  const auto since = std::chrono::steady_clock::now() - start_;
  if (trace_.is_open()) {
    const char direction = d == TraceDirection::Sent ? '>' : '<';
    trace_ << trace::TraceLine(since, direction, bytes.data(), bytes.size(),
                               d == TraceDirection::Discarded ? "(discarded)" : "");
    // Each line is flushed at once, so the file holds every frame up to the last one written.
    trace_.flush();
  }
  const ExchangeUpdate update =
      decoder_.Add(std::chrono::duration_cast<std::chrono::microseconds>(since), d, bytes);
  // nextRow_ stays one past the newest exchange the decoder has added, so the next call's rows
  // start there.
  if (update.added) nextRow_ = update.row + 1;
  // Rows below firstRow_ belong to an earlier call and are not kept. Example: with firstRow_ at
  // 10, row 12 gives index 2, and exchanges_ grows to three entries.
  if (update.row < firstRow_) return;
  const size_t index = update.row - firstRow_;
  if (index >= exchanges_.size()) exchanges_.resize(index + 1);
  exchanges_[index] = update.exchange;
}

// A null settings pointer means the start-up document's settings.
void Board::TakeSettings(const Document* settings) {
  document_.panel().Restore((settings != nullptr ? *settings : startUp_).panel().Snapshot());
}

template <class Fn>
void Board::Run(Fn&& operation) {
  // Each call starts clean: no messages, no exchanges, rows counted from nextRow_, and the stop
  // flag down. An interrupt caught while waiting is raised here as the Python error it was.
  host_.messages.clear();
  exchanges_.clear();
  firstRow_ = nextRow_;
  stop_ = false;
  OnLinkThread(operation);
  if (pending_) throw py::error_already_set(*std::exchange(pending_, nullptr));
}

void Board::Check(const std::string& command, const nlohmann::ordered_json& summary) {
  // Any result other than Ok raises, carrying the summary given.
  if (ops_.LastResult() != OpResult::Ok) RaiseFailure(command, summary);
}

void Board::RaiseFailure(const std::string& command, const nlohmann::ordered_json& summary) {
  BoardFailure f;
  f.command = command;
  f.status = StatusText();
  f.log = LogText();
  f.summary = summary;
  // The first exchange that has a frame and a failed reply supplies the frame bytes and the reason
  // words.
  const auto failed = std::find_if(exchanges_.begin(), exchanges_.end(), [](const Exchange& e) {
    return !e.frame.empty() && Failed(e.kind);
  });
  std::string frameText;
  if (failed != exchanges_.end()) {
    f.frame = std::string(failed->frame.begin(), failed->frame.end());
    frameText = trace::TraceBytes(failed->frame.data(), failed->frame.size());
    f.reason = std::string(ReplyWords(failed->kind));
  }
  // Line trouble outranks the reply's words, and the status text is the last resort.
  if (!ops_.protocol().LineTrouble().empty()) f.reason = ops_.protocol().LineTrouble();
  if (f.reason.empty()) f.reason = f.status;
  // The message takes the form "read 00: <status> (<reason> for <frame bytes>)". With no failed
  // frame, the reason is added only when it differs from the status.
  f.message = command + ": " + f.status;
  if (f.frame) {
    f.message += " (" + f.reason + " for " + frameText + ")";
  } else if (f.reason != f.status) {
    f.message += " (" + f.reason + ")";
  }
  RaiseBoardError(f);
}

nlohmann::ordered_json Board::LoadAll(const Document& settings) {
  Use use(*this);
  TakeSettings(&settings);
  Run([this] { ops_.LoadAll(); });
  const Operations::LoadAllOutcome& outcome = ops_.LastLoadAll();
  nlohmann::ordered_json summary = {
      {"port", port_},
      {"ok", ops_.LastResult() == OpResult::Ok},
      {"status", StatusText()},
      {"log", LogText()},
      {"written", outcome.written},
      {"failed", outcome.failed},
      {"first_failed", outcome.firstFailed.empty() ? nlohmann::ordered_json()
                                                   : nlohmann::ordered_json(outcome.firstFailed)},
  };
  // Check comes after the summary is built, so a failure's error carries the same counts.
  Check("load-all", summary);
  return summary;
}

nlohmann::ordered_json Board::InitRf(const Document& settings) {
  Use use(*this);
  TakeSettings(&settings);
  // The history's length before the run tells whether the command added a record. With none added,
  // the result is JSON null.
  const size_t before = ops_.History().Records().size();
  Run([this] { ops_.Run(CommandOf(CommandId::InitRf)); });
  nlohmann::ordered_json record;
  if (ops_.History().Records().size() > before) {
    record = CalibrationRecordJson(ops_.History().Records().back());
  }
  Check("init-rf", record);
  return record;
}

std::vector<nlohmann::ordered_json> Board::Sweep(const Document& settings,
                                                 const std::vector<double>& frequencies) {
  Use use(*this);
  TakeSettings(&settings);
  std::vector<CalibrationRecord> records;
  StopOnInterrupt progress([this] { return stop_.load(); });
  Run([&] { records = ops_.CalibrationSweep(frequencies, progress); });
  // The records come back both as the list returned and, on failure, as the error's summary.
  std::vector<nlohmann::ordered_json> out;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const CalibrationRecord& r : records) {
    out.push_back(CalibrationRecordJson(r));
    all.push_back(out.back());
  }
  Check("sweep", all);
  return out;
}

nlohmann::ordered_json Board::Read(const RegisterDesc& r, const Document* settings) {
  Use use(*this);
  TakeSettings(settings);
  Run([&] { ops_.ReadRow(r.group, r.number); });
  Check("read " + RegisterId(r));
  return RowReadJson(ops_, r);
}

void Board::Write(const RegisterDesc& r, const Document& settings) {
  Use use(*this);
  TakeSettings(&settings);
  Run([&] { ops_.WriteRow(r.group, r.number); });
  Check("write " + RegisterId(r));
}

nlohmann::ordered_json Board::ReadStatus(const Document* settings) {
  Use use(*this);
  TakeSettings(settings);
  StatusReading reading;
  Run([&] { reading = ops_.ReadStatus(); });
  // Success is judged by the reading itself, not by LastResult, and a failure carries no summary.
  if (!reading.ok) RaiseFailure("status", nullptr);
  return StatusReadingJson(reading, start_);
}

void Board::RunCommand(const Command& command, const Document* settings) {
  Use use(*this);
  // Settings are loaded only for commands that read them; the others leave the panel as it is.
  if (command.readsSettings) TakeSettings(settings);
  Run([&] { ops_.Run(command); });
  // rfreg-cli gathers the strobes under `strobe NAME`.
  Check(command.kind == CommandKind::Strobe ? "strobe " + std::string(command.cli)
                                            : std::string(command.cli));
}

std::vector<uint8_t> Board::IdRead(const Document* settings) {
  RunCommand(CommandOf(CommandId::ReadId), settings);
  return IdReadJson(ops_)["id"].get<std::vector<uint8_t>>();
}

void Board::FifoWrite(const std::vector<uint8_t>& data) {
  // The size is checked before the board is marked in use, so a wrong size raises even on a closed
  // or busy board.
  if (data.size() != ops_.protocol().TxFifoData.size()) {
    throw py::value_error("the TX FIFO takes 64 bytes, not " + std::to_string(data.size()));
  }
  {
    // This Use ends before RunCommand takes its own. Use is not re-entrant, and a nested one would
    // report the board busy.
    Use use(*this);
    std::copy(data.begin(), data.end(), ops_.protocol().TxFifoData.begin());
  }
  RunCommand(CommandOf(CommandId::WriteTxFifo), nullptr);
}

void Board::FifoWriteFile(const std::string& path) {
  {
    Use use(*this);
    std::string error;
    if (!ops_.LoadFifoFile(path, &error)) RaiseFileError(error);
  }
  RunCommand(CommandOf(CommandId::WriteTxFifo), nullptr);
}

std::vector<uint8_t> Board::FifoRead() {
  RunCommand(CommandOf(CommandId::ReadRxFifo), nullptr);
  return FifoReadJson(ops_)["fifo"].get<std::vector<uint8_t>>();
}

void Board::RaiseOnLinkThread(const std::string& what) {
  Use use(*this);
  Run([&what] { throw std::runtime_error(what); });
}

}  // namespace rfreg::python

namespace rfreg::python {

nlohmann::ordered_json Board::LinkTest(Board& tx, Board& rx, const LinkTestOptions& options,
                                       const Document* txSettings, const Document* rxSettings) {
  // Two sim boards share the name "sim", yet each has its own simulated board. So only ports other
  // than "sim" that share a name are refused.
  if (&tx == &rx || (tx.port_ == rx.port_ && tx.port_ != kSimPort)) {
    throw py::value_error("tx and rx are the same board on " + tx.port_ +
                          "; the link test needs two boards");
  }
  // If rx is busy or closed, txUse is already built, and it frees tx as the exception leaves.
  const Use txUse(tx);
  const Use rxUse(rx);
  // Settings that cannot carry packets: said before any frame.
  for (const auto& [board, settings, who] :
       {std::tuple{&tx, txSettings, "Transmitter"}, std::tuple{&rx, rxSettings, "Receiver"}}) {
    const std::string refusal =
        LinkRefusal((settings != nullptr ? *settings : board->startUp_).panel(), who);
    if (!refusal.empty()) throw py::value_error(refusal);
  }
  // This is the per-call reset Run does, done by hand for both boards, since the test runs through
  // tx alone.
  for (Board* board : {&tx, &rx}) {
    board->host_.messages.clear();
    board->exchanges_.clear();
    board->firstRow_ = board->nextRow_;
    board->stop_ = false;
  }
  tx.TakeSettings(txSettings);
  rx.TakeSettings(rxSettings);

  // The test runs on the transmitter's thread; the receiver's frames hop to its own.
  std::atomic<bool> cancel{false};
  StopBetweenPackets progress(cancel);
  LinkTestResult result;
  std::string rxTrouble;
  tx.OnLinkThread(
      [&] {
        LinkState& link = rx.ops_.link();
        ThreadHopLink* hop = nullptr;
        // The receiver's port is wrapped so that every call on it runs on rx's thread, and rx's
        // protocol is pointed at the wrapper.
        if (link.port) {
          auto owned = std::make_unique<ThreadHopLink>(std::move(link.port), rx.thread_);
          hop = owned.get();
          link.port = std::move(owned);
          rx.ops_.protocol().SetLink(hop);
        }
        result = tx.ops_.LinkTest(rx.ops_, options, progress);
        rxTrouble = rx.ops_.protocol().LineTrouble();
        // The port goes back to rx. Its protocol is pointed at the port again only if it still
        // used the wrapper, so a link it was given during the test stays.
        if (hop != nullptr) {
          const bool linked = rx.ops_.protocol().Link() == hop;
          link.port = hop->Release();
          if (linked) rx.ops_.protocol().SetLink(link.port.get());
        }
      },
      cancel);
  // The JSON is made first. An interrupt is then raised before anything else, a refusal is raised
  // as ValueError, and with no failure the JSON is returned.
  nlohmann::ordered_json json = LinkTestJson(result);
  if (tx.pending_) throw py::error_already_set(*std::exchange(tx.pending_, nullptr));
  if (!result.refusal.empty()) throw py::value_error(result.refusal);
  if (result.failure.empty()) return json;

  BoardFailure f;
  f.command = "link-test";
  f.status = tx.StatusText();
  f.log = tx.LogText();
  f.summary = json;
  f.reason = result.failure;
  std::string frameText;
  // tx's exchanges are searched first, then rx's. The first failed frame found supplies the frame
  // and the reason.
  for (const Board* board : {&tx, &rx}) {
    const auto failed =
        std::find_if(board->exchanges_.begin(), board->exchanges_.end(),
                     [](const Exchange& e) { return !e.frame.empty() && Failed(e.kind); });
    if (failed == board->exchanges_.end()) continue;
    f.frame = std::string(failed->frame.begin(), failed->frame.end());
    frameText = trace::TraceBytes(failed->frame.data(), failed->frame.size());
    f.reason = std::string(ReplyWords(failed->kind));
    break;
  }
  // Line trouble overrides that reason, the receiver's over the transmitter's.
  if (!tx.ops_.protocol().LineTrouble().empty()) f.reason = tx.ops_.protocol().LineTrouble();
  if (!rxTrouble.empty()) f.reason = rxTrouble;
  f.message = "link-test: " + result.failure;
  if (f.frame) f.message += " (" + f.reason + " for " + frameText + ")";
  RaiseBoardError(f);
}

}  // namespace rfreg::python
