// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace rfreg::ui {

namespace {

// The one settings key holding the list; RecentFiles reads it and Store overwrites it whole, so
// each change rewrites the full list.
constexpr char kKey[] = "files/recent";

void Store(const QStringList& files) {
  QSettings().setValue(kKey, files);
}

}  // namespace

QStringList RecentFiles() {
  return QSettings().value(kKey).toStringList();
}

void AddRecentFile(const QString& path) {
  // Made absolute first, so one file reached by different relative paths keeps a single entry at
  // the front.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kRecentFileCount) files.removeLast();
  Store(files);
}

void RemoveRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // The path is compared as given, not made absolute, so it has to match a stored entry exactly.
  files.removeAll(path);
  Store(files);
}

}  // namespace rfreg::ui
