// SPDX-License-Identifier: GPL-3.0-or-later
// Trace files (rfreg-cli --trace, rfreg-sim --trace, the link monitor's Save as…)
// read into exchanges, and exchanges written back as trace lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/exchange_decode.h"

namespace rfreg {

// Every line of `text` as exchanges, in order (empty lines are passed over). False with
// `error` = "line 3 is not a trace line" at the first line of another form.
[[nodiscard]] bool ReadTrace(std::string_view text, std::vector<Exchange>& out, std::string* error);

// ReadTrace over the file `path`, read by the rules of every input file (a regular
// text file up to 16 MiB). `error` names the file.
[[nodiscard]] bool ReadTraceFile(const std::string& path, std::vector<Exchange>& out,
                                 std::string* error);

// The trace lines of one exchange: the frame ('>'), then its reply ('<'), or the
// discarded bytes ('<' ... "(discarded)").
std::string ExchangeTraceLines(const Exchange& e);

}  // namespace rfreg
