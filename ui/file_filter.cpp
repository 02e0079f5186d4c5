// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_filter.h"

namespace rfreg::ui {

namespace {

// Turns a ';'-separated Windows pattern list into Qt's space-separated form and skips empty
// entries: "*.cfg; *.*" gives "*.cfg *".
QString QtPatterns(const QString& windowsPatterns) {
  QStringList out;
  for (const QString& p : windowsPatterns.split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = p.trimmed();
    out << (trimmed == "*.*" ? QStringLiteral("*") : trimmed);
  }
  return out.join(' ');
}

}  // namespace

QStringList ToQtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Parts are read two at a time as description and pattern, so a trailing description with no
  // pattern after it is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = QtPatterns(parts[i + 1]);
    // Qt reads the last parenthesised group as the patterns.
    if (description.endsWith("(" + patterns + ")")) {
      out << description;
    } else {
      out << description + " (" + patterns + ")";
    }
  }
  return out;
}

}  // namespace rfreg::ui
