// SPDX-License-Identifier: GPL-3.0-or-later
// The data the read commands bring back, as JSON for --json (the board object's
// "result"): numbers as numbers, beside the log text the board object already holds.
#pragma once

#include "cli/board_run.h"
#include "model/fields.h"

namespace rfreg::cli {

// `read REG`: {"register":"0E","value":40,"fields":{"FB[3:0]":8,...}}, the fields by
// the read-back decode the log shows; a page read as bytes gives "bytes" instead of
// "value" and "fields". Nothing when the read failed.
[[nodiscard]] Report RowReadReport(const RegisterDesc& r);
// `id-read`: {"id":[84,117,...]}, as many bytes as were read (IDL), first byte first.
[[nodiscard]] Report IdReadReport();
// `load-all`: {"failed":["04","PA05"]}, every register whose write failed.
[[nodiscard]] Report LoadAllReport();
// `fifo-read`: {"fifo":[192,193,...]}, the 64 bytes of the RX FIFO.
[[nodiscard]] Report FifoReadReport();

}  // namespace rfreg::cli
