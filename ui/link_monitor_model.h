// SPDX-License-Identifier: GPL-3.0-or-later
// The exchanges of the link as a table: the link's trace only stores each record,
// and a short timer later decodes what came and adds the rows in one go, so that
// watching costs the exchanges themselves nothing.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "ops/exchange_decode.h"

namespace rfreg::ui {

class LinkMonitorModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr size_t kCapacity = 10'000;
  enum Column { Time, Command, Frame, Reply, Meaning, Answer, ColumnCount };

  explicit LinkMonitorModel(QObject* parent = nullptr, size_t capacity = kCapacity);

  // For BoardProtocol::SetTrace.
  void Record(TraceDirection direction, const Bytes& bytes);
  // Decodes what was recorded and shows it (the timer does this by itself).
  void Flush();
  // While paused, exchanges are followed (for the page selects) but not listed.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  void Clear();
  // Every exchange listed, in the trace file format.
  std::string TraceText() const;
  const Exchange& At(int row) const { return rows_[static_cast<size_t>(row)].exchange; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Pending {
    std::chrono::microseconds at;
    TraceDirection direction;
    Bytes bytes;
  };
  struct Row {
    uint64_t id;  // the decoder's number of the exchange
    Exchange exchange;
  };

  size_t capacity_;
  std::chrono::steady_clock::time_point start_;
  std::vector<Pending> pending_;
  std::deque<Row> rows_;
  ExchangeDecoder decoder_;
  QTimer flushTimer_;
  bool paused_ = false;
};

}  // namespace rfreg::ui
