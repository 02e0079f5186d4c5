// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/link_monitor_model.h"

#include <QBrush>
#include <QColor>
#include <QTime>
#include <algorithm>
#include <array>

#include "model/log_times.h"
#include "ops/trace_file.h"
#include "trace/trace_line.h"

namespace rfreg::ui {
namespace {

// Rows come in batches a tenth of a second apart: fast enough to follow by eye.
constexpr int kFlushMs = 100;

// A string_view need not end in a null, so its size is passed explicitly.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString BytesText(const Bytes& bytes) {
  return Text(trace::TraceBytes(bytes.data(), bytes.size()));
}

}  // namespace

LinkMonitorModel::LinkMonitorModel(QObject* parent, size_t capacity, size_t byteCapacity)
    : QAbstractTableModel(parent),
      capacity_(capacity),
      byteCapacity_(byteCapacity),
      start_(std::chrono::steady_clock::now()),
      startMsOfDay_(QTime::currentTime().msecsSinceStartOfDay()) {
  // Single-shot: Record starts it only while it is idle, so a burst of records within 100 ms is
  // decoded by one Flush.
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushMs);
  QObject::connect(&flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
  // The open exchange turns from waiting to its time-out without a record of its own.
  waitTimer_.setSingleShot(true);
  // Fires just after the open exchange's wait bound. The Flush then repaints its Answer cell from
  // "waiting" to its final word even when nothing else arrives.
  waitTimer_.setInterval(kWaitBound + std::chrono::milliseconds(kFlushMs));
  QObject::connect(&waitTimer_, &QTimer::timeout, this, [this] { Flush(); });
}

void LinkMonitorModel::Record(TraceDirection direction, const Bytes& bytes) {
  // Times are measured from start_ on the steady clock, so a change of the wall clock cannot
  // reorder them.
  const auto at = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start_);
  // A record longer than kKeptBytes keeps only its head. Its full size travels on as `length` so
  // the Reply column can still show it.
  const size_t kept = std::min(bytes.size(), kKeptBytes);
  pending_.push_back({at, direction,
                      Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept)),
                      bytes.size()});
  // The estimate counts the struct plus the kept bytes, so a 1000-byte record adds sizeof(Pending)
  // + 256.
  pendingBytes_ += sizeof(Pending) + kept;
  // A flood between two timer runs is decoded at once rather than piled up.
  if (pendingBytes_ > byteCapacity_) {
    Flush();
  } else if (!flushTimer_.isActive()) {
    flushTimer_.start();
  }
}

// Approximates a row's memory as the struct plus the sizes of its frame, reply and text fields.
// bytes_ is meant to be the sum of Cost over rows_.
size_t LinkMonitorModel::Cost(const Row& row) {
  const Exchange& e = row.exchange;
  return sizeof(Row) + e.frame.size() + e.reply.size() + e.command.size() + e.reg.size() +
         e.value.size() + e.action.size();
}

// Subtracting the old cost before replacing the exchange, then adding the new cost, keeps bytes_
// equal to the sum of Cost over rows_.
void LinkMonitorModel::Store(Row& row, const Exchange& exchange, size_t length) {
  bytes_ -= Cost(row);
  row.exchange = exchange;
  row.replyLength = length;
  bytes_ += Cost(row);
}

// Only the latest sent frame can be waiting. It stops waiting once an Ack, Nak or Data reply
// arrives, or once kWaitBound has passed since it was sent.
bool LinkMonitorModel::Waiting(const Row& row) const {
  const ReplyKind kind = row.exchange.kind;
  if (row.id != openId_ || kind == ReplyKind::Ack || kind == ReplyKind::Nak ||
      kind == ReplyKind::Data) {
    return false;
  }
  return std::chrono::steady_clock::now() - start_ < row.exchange.sentAt + kWaitBound;
}

// A row that is no longer waiting counts as failed unless it got Ack or Data. A Nak, or silence
// past the bound, therefore counts as a failure.
bool LinkMonitorModel::Failed(const Row& row) const {
  const ReplyKind kind = row.exchange.kind;
  return !Waiting(row) && kind != ReplyKind::Ack && kind != ReplyKind::Data;
}

void LinkMonitorModel::SetWallClock(bool on) {
  if (on == wallClock_) return;
  wallClock_ = on;
  Q_EMIT headerDataChanged(Qt::Horizontal, Time, Time);
  // Only rows already in the view are announced. Rows held back by a pause are read in the new
  // format when they are inserted.
  if (shown_ > 0) Q_EMIT dataChanged(index(0, Time), index(static_cast<int>(shown_) - 1, Time));
}

void LinkMonitorModel::SetPaused(bool paused) {
  paused_ = paused;
  // Resuming flushes at once, so rows recorded during the pause appear without waiting for the
  // timer.
  if (!paused_) Flush();
}

void LinkMonitorModel::Flush() {
  // Only rows inside shown_ report changes. Rows beyond it are inserted later and read fresh at
  // that point.
  const auto changed = [this](size_t at) {
    if (at < shown_) {
      const int row = static_cast<int>(at);
      Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
  };
  // Searches from the end because replies belong to recent frames. Ids rise along rows_, so
  // meeting a smaller id ends the search early. Returns nullopt when the row has already been
  // trimmed away.
  const auto find = [this](uint64_t id) -> std::optional<size_t> {
    for (size_t i = rows_.size(); i-- > 0;) {
      if (rows_[i].id == id) return i;
      if (rows_[i].id < id) break;
    }
    return std::nullopt;
  };
  for (const Pending& p : pending_) {
    const ExchangeUpdate update = decoder_.Add(p.at, p.direction, p.bytes);
    if (update.added) {
      if (p.direction == TraceDirection::Sent) {
        // The frame before this one has had all the reply it gets.
        if (openId_) {
          if (const auto open = find(*openId_)) changed(*open);
        }
        openId_ = update.row;
        waitTimer_.start();
      }
      // The row is pushed with an empty exchange and that cost is added first. Store then
      // subtracts it and adds the cost of the real exchange.
      rows_.push_back({update.row, {}, 0});
      bytes_ += Cost(rows_.back());
      // A sent frame starts with a reply length of 0. A received record that opens a row of its
      // own counts its full length.
      Store(rows_.back(), update.exchange, p.direction == TraceDirection::Sent ? 0 : p.length);
      continue;
    }
    // A reply: its frame is among the last rows, unless they were trimmed away.
    if (const auto at = find(update.row)) {
      // Reply lengths add up across chunks. A reply that came as three 10-byte records shows 30
      // bytes even when fewer were kept.
      Store(rows_[*at], update.exchange, rows_[*at].replyLength + p.length);
      changed(*at);
    }
  }
  pending_.clear();
  pendingBytes_ = 0;
  // Trimming comes before insertion, so the view never receives rows that would be removed again
  // in the same flush.
  Trim();
  // While paused, new rows stay past shown_. They are all inserted at once by the first unpaused
  // flush.
  if (!paused_ && shown_ < rows_.size()) {
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(rows_.size()) - 1);
    shown_ = rows_.size();
    endInsertRows();
  }
  // The open exchange's waiting may have run out.
  if (openId_ && !waitTimer_.isActive()) {
    if (const auto open = find(*openId_)) changed(*open);
  }
}

// Drops the oldest rows until both the row limit and the byte limit hold. With capacity 10000 and
// 10003 rows, at least 3 go, and more while the bytes stay over byteCapacity_.
void LinkMonitorModel::Trim() {
  size_t drop = 0;
  size_t bytes = bytes_;
  while (drop < rows_.size() && (rows_.size() - drop > capacity_ || bytes > byteCapacity_)) {
    bytes -= Cost(rows_[drop]);
    ++drop;
  }
  if (drop == 0) return;
  // The dropped rows may include unshown ones from a pause. Only those inside the view are
  // announced as removed, and the shown prefix shrinks by that count.
  const size_t visible = std::min(drop, shown_);
  if (visible > 0) beginRemoveRows({}, 0, static_cast<int>(visible) - 1);
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(drop));
  shown_ -= visible;
  bytes_ = bytes;
  if (visible > 0) endRemoveRows();
}

void LinkMonitorModel::Clear() {
  // Flushing first decodes anything pending, so nothing recorded before Clear reappears after it.
  Flush();
  beginResetModel();
  rows_.clear();
  shown_ = 0;
  bytes_ = 0;
  endResetModel();
}

// Walks all of rows_ rather than only shown_, so rows held by a pause are saved too. Rows already
// trimmed are gone.
std::string LinkMonitorModel::TraceText() const {
  std::string text;
  for (const Row& r : rows_) text += ExchangeTraceLines(r.exchange);
  return text;
}

int LinkMonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int LinkMonitorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinkMonitorModel::data(const QModelIndex& index, int role) const {
  // Rows beyond shown_ are refused even though rows_ still holds them.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  const Exchange& e = row.exchange;
  const bool waiting = Waiting(row);
  const bool failed = Failed(row);
  if (role == kFailedRole) return failed;
  if (role == Qt::ForegroundRole && failed && index.column() == Answer) {
    return QBrush(QColor(0xB0, 0x00, 0x00));
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Time:
      if (wallClock_) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(e.sentAt).count();
        // The elapsed milliseconds are reduced modulo one day (86,400,000) and added to the time
        // of day at start.
        std::string text = TimeOfDayText(startMsOfDay_ + static_cast<int>(ms % 86'400'000));
        text.pop_back();  // the blank that would part it from a line
        return Text(text);
      }
      return Text(TimeText(e.sentAt));
    case Command:
      return Text(e.command);
    case Frame:
      return BytesText(e.frame);
    case Reply:
      // When chunks were cut to kKeptBytes, the kept bytes are followed by an ellipsis and the
      // full count, as in "… (600 bytes)".
      if (row.replyLength > e.reply.size()) {
        return BytesText(e.reply) + QString::fromUtf8(" \u2026 (%1 bytes)").arg(row.replyLength);
      }
      return BytesText(e.reply);
    case Meaning:
      return Text(ExchangeWords(e));
    case Answer:
      return waiting ? QString::fromLatin1("waiting") : Text(ReplyWords(e.kind));
    default:
      return {};
  }
}

QVariant LinkMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const std::array<const char*, ColumnCount> kHeaders{"Time (ms)", "Command", "Frame",
                                                             "Reply",     "Meaning", "Answer"};
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= ColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (section == Time && wallClock_) return QStringLiteral("Time of day");
  return QString::fromLatin1(kHeaders[static_cast<size_t>(section)]);
}

void LinkMonitorFilter::SetCommand(const QString& letters) {
  command_ = letters;
  // invalidateFilter runs filterAcceptsRow again over every source row.
  invalidateFilter();
}

void LinkMonitorFilter::SetFailedOnly(bool on) {
  failedOnly_ = on;
  invalidateFilter();
}

// When a command is set, a row must match its letters exactly. When failed-only is on, the row
// must also carry kFailedRole true. Both checks read through the source model's data().
bool LinkMonitorFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  const QAbstractItemModel* model = sourceModel();
  if (!command_.isEmpty() &&
      model->index(row, LinkMonitorModel::Command, parent).data().toString() != command_) {
    return false;
  }
  return !failedOnly_ || model->index(row, LinkMonitorModel::Answer, parent)
                             .data(LinkMonitorModel::kFailedRole)
                             .toBool();
}

}  // namespace rfreg::ui
