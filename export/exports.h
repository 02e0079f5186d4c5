// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in the forms other programs take: a C header for firmware (the
// register values, the byte-string pages, Load All as data and the ID code), JSON
// and CSV. Everything comes from the register table and the snapshot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/snapshot.h"

namespace rfreg {

enum class ExportFormat { CHeader, Json, Csv };

// "c", "json", "csv"
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

std::string CHeaderText(const Snapshot& s);
std::string JsonText(const Snapshot& s);
std::string CsvText(const Snapshot& s);
std::string ExportText(const Snapshot& s, ExportFormat format);

// Writes `text` to `path` through a temporary file in the same folder, flushed to
// disk and renamed over the target, so a failure never leaves a damaged file. Refuses
// to replace anything but a regular file. `error` names the file and the reason.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view text,
                                       std::string* error);

}  // namespace rfreg
