// SPDX-License-Identifier: GPL-3.0-or-later
// What the board commands bring back, as JSON with the keys rfreg-cli prints and the
// Python module hands out: numbers as numbers, one builder per kind of result, so that
// every front end names a value alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "model/fields.h"
#include "ops/operations.h"

namespace rfreg {

// An Init. RF run: {"rf_mhz", "fb", "fbcf", "vcb", "vccf", "vb", "vbcf", "rlm", "rhm", "ok"};
// a run that ended without results has null for every reading.
nlohmann::ordered_json CalibrationRecordJson(const CalibrationRecord& r);

// A status read: {"time_ms": since `start`, "registers": {"00": {"CSC[2:0]": 0, ...}, ...}}.
nlohmann::ordered_json StatusReadingJson(const StatusReading& reading,
                                         std::chrono::steady_clock::time_point start);

// A read of register `r` that succeeded: {"register":"0E","value":40,"fields":{"FB[3:0]":8,...}},
// the fields by the read-back decode the log shows; a page read as bytes gives "bytes"
// instead of "value" and "fields".
nlohmann::ordered_json RowReadJson(Operations& ops, const RegisterDesc& r);
// The same from a word (or a byte page's bytes) read back, as Read All keeps them.
nlohmann::ordered_json RowReadJson(const RegisterDesc& r, int32_t word,
                                   std::span<const uint8_t> bytes);
// An ID code read that succeeded: {"id":[84,117,...]}, as many bytes as IDL asked for.
nlohmann::ordered_json IdReadJson(Operations& ops);
// An RX FIFO read that succeeded: {"fifo":[192,193,...]}, its 64 bytes.
nlohmann::ordered_json FifoReadJson(Operations& ops);

// A link test: {"sent", "received", "crc_errors", "damaged", "missed", "per", "per_low",
// "per_high", "bit_errors", "ber", "rssi_mean", "rssi_min", "rssi_max", "packets":
// [{"index", "result" ("ok", "crc", "damaged", "missed"), "bit_errors", "rssi", "ms"},
// ...]}; a value with
// nothing to measure it on (no packet sent, none received) is null.
nlohmann::ordered_json LinkTestJson(const LinkTestResult& result);

}  // namespace rfreg
