// SPDX-License-Identifier: GPL-3.0-or-later
// The files last opened or saved, newest first, kept in the user's settings.
#pragma once

#include <QStringList>

namespace rfreg::ui {

inline constexpr int kRecentFileCount = 8;

QStringList RecentFiles();
// `path` moves to the front; the oldest beyond the count are dropped.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);

}  // namespace rfreg::ui
