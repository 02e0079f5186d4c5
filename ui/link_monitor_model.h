// SPDX-License-Identifier: GPL-3.0-or-later
// The exchanges of the link as a table: the link's trace only stores each record,
// and a short timer later decodes what came and adds the rows in one go, so that
// watching costs the exchanges themselves nothing. Bounded in rows and in bytes: a
// board that floods the line keeps the first bytes of each chunk and its length.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ops/exchange_decode.h"

namespace rfreg::ui {

class LinkMonitorModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr size_t kCapacity = 10'000;
  // What the rows may hold in all: frames, replies and their words.
  static constexpr size_t kByteCapacity = size_t{4} << 20;
  // Bytes kept of one trace record; the rest is only counted.
  static constexpr size_t kKeptBytes = 256;
  // An exchange without its reply is waiting until the next frame, or until the
  // longest time-out of a command (with the drain after it) has surely passed.
  static constexpr std::chrono::milliseconds kWaitBound{1500};
  enum Column { Time, Command, Frame, Reply, Meaning, Answer, ColumnCount };
  // Data role of every cell: true when the row's exchange failed (no acknowledge or
  // data came, and it is no longer waiting).
  static constexpr int kFailedRole = Qt::UserRole + 1;

  explicit LinkMonitorModel(QObject* parent = nullptr, size_t capacity = kCapacity,
                            size_t byteCapacity = kByteCapacity);

  // For BoardProtocol::SetTrace.
  void Record(TraceDirection direction, const Bytes& bytes);
  // Decodes what was recorded and shows it (the timer does this by itself).
  void Flush();
  // While paused the list stands still; the exchanges are still recorded (Save as
  // writes them) and appear when the pause ends.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  void Clear();
  // The time column as the time of day ("14:03:07.250") rather than milliseconds
  // since the monitor started.
  void SetWallClock(bool on);
  bool WallClock() const { return wallClock_; }
  // Every exchange recorded, in the trace file format.
  std::string TraceText() const;
  const Exchange& At(int row) const { return rows_[static_cast<size_t>(row)].exchange; }
  // Exchanges recorded, shown or not, and the bytes they hold.
  size_t Recorded() const { return rows_.size(); }
  size_t HeldBytes() const { return bytes_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Pending {
    std::chrono::microseconds at;
    TraceDirection direction;
    Bytes bytes;    // the first kKeptBytes
    size_t length;  // of the record as it came
  };
  struct Row {
    uint64_t id;  // the decoder's number of the exchange
    Exchange exchange;
    size_t replyLength = 0;  // bytes of the reply (or discarded chunk), kept or not
  };

  static size_t Cost(const Row& row);
  bool Waiting(const Row& row) const;
  bool Failed(const Row& row) const;
  void Store(Row& row, const Exchange& exchange, size_t cut);
  void Trim();

  size_t capacity_;
  size_t byteCapacity_;
  std::chrono::steady_clock::time_point start_;
  int startMsOfDay_;  // the local time of day at start_
  bool wallClock_ = false;
  std::vector<Pending> pending_;
  size_t pendingBytes_ = 0;
  std::deque<Row> rows_;  // the first shown_ are in the view, the rest came during a pause
  size_t shown_ = 0;
  size_t bytes_ = 0;
  std::optional<uint64_t> openId_;  // the last frame's exchange, until the next frame
  ExchangeDecoder decoder_;
  QTimer flushTimer_;
  QTimer waitTimer_;
  bool paused_ = false;
};

// The rows the monitor shows: those of one command (all while none is set), and
// only the failed ones when asked.
class LinkMonitorFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Command letters ("WC"); empty for every command.
  void SetCommand(const QString& letters);
  void SetFailedOnly(bool on);
  bool FailedOnly() const { return failedOnly_; }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  QString command_;
  bool failedOnly_ = false;
};

}  // namespace rfreg::ui
