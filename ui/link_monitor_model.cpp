// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/link_monitor_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <array>

#include "ops/trace_file.h"
#include "sim/trace.h"

namespace rfreg::ui {
namespace {

// Rows come in batches a tenth of a second apart: fast enough to follow by eye.
constexpr int kFlushMs = 100;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString BytesText(const Bytes& bytes) {
  return Text(sim::TraceBytes(bytes.data(), bytes.size()));
}

}  // namespace

LinkMonitorModel::LinkMonitorModel(QObject* parent, size_t capacity)
    : QAbstractTableModel(parent), capacity_(capacity), start_(std::chrono::steady_clock::now()) {
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushMs);
  QObject::connect(&flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
}

void LinkMonitorModel::Record(TraceDirection direction, const Bytes& bytes) {
  const auto at = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start_);
  pending_.push_back({at, direction, bytes});
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void LinkMonitorModel::Flush() {
  std::vector<Row> added;
  for (const Pending& p : pending_) {
    const ExchangeUpdate update = decoder_.Add(p.at, p.direction, p.bytes);
    if (update.added) {
      if (!paused_) added.push_back({update.row, update.exchange});
      continue;
    }
    // A reply: its frame is among the last rows, shown or about to be.
    auto same = [&](const Row& r) { return r.id == update.row; };
    if (auto it = std::find_if(added.rbegin(), added.rend(), same); it != added.rend()) {
      it->exchange = update.exchange;
    } else if (auto shown = std::find_if(rows_.rbegin(), rows_.rend(), same);
               shown != rows_.rend()) {
      shown->exchange = update.exchange;
      const int row = static_cast<int>(rows_.rend() - shown) - 1;
      Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
  }
  pending_.clear();
  if (added.size() > capacity_)
    added.erase(added.begin(), added.end() - static_cast<std::ptrdiff_t>(capacity_));
  if (added.empty()) return;
  const size_t overflow = std::max(rows_.size() + added.size(), capacity_) - capacity_;
  if (overflow > 0) {
    beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(overflow));
    endRemoveRows();
  }
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
  for (Row& r : added) rows_.push_back(std::move(r));
  endInsertRows();
}

void LinkMonitorModel::Clear() {
  Flush();
  beginResetModel();
  rows_.clear();
  endResetModel();
}

std::string LinkMonitorModel::TraceText() const {
  std::string text;
  for (const Row& r : rows_) text += ExchangeTraceLines(r.exchange);
  return text;
}

int LinkMonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LinkMonitorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinkMonitorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Exchange& e = At(index.row());
  const bool failed = e.kind != ReplyKind::Ack && e.kind != ReplyKind::Data;
  if (role == Qt::ForegroundRole && failed && index.column() == Answer) {
    return QBrush(QColor(0xB0, 0x00, 0x00));
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Time:
      return Text(TimeText(e.sentAt));
    case Command:
      return Text(e.command);
    case Frame:
      return BytesText(e.frame);
    case Reply:
      return BytesText(e.reply);
    case Meaning:
      return Text(ExchangeWords(e));
    case Answer:
      return Text(ReplyWords(e.kind));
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
  return QString::fromLatin1(kHeaders[static_cast<size_t>(section)]);
}

}  // namespace rfreg::ui
