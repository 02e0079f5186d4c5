// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/board_json.h"

#include "ops/status_decode.h"

namespace rfreg {

// rf_mhz and ok are written in every case. The eight readings all follow HasReadings() together,
// so a run without results gives all eight as null.
nlohmann::ordered_json CalibrationRecordJson(const CalibrationRecord& r) {
  // A number the run never read is null, not 0.
  const auto read = [&r](const auto& v) {
    return r.HasReadings() ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
  };
  return {{"rf_mhz", r.rfMhz},    {"fb", read(r.fb)}, {"fbcf", read(r.fbcf)}, {"vcb", read(r.vcb)},
          {"vccf", read(r.vccf)}, {"vb", read(r.vb)}, {"vbcf", read(r.vbcf)}, {"rlm", read(r.rlm)},
          {"rhm", read(r.rhm)},   {"ok", r.ok()}};
}

nlohmann::ordered_json StatusReadingJson(const StatusReading& reading,
                                         std::chrono::steady_clock::time_point start) {
  nlohmann::ordered_json registers = nlohmann::ordered_json::object();
  // Values are grouped by register id, then by label. When a register id and label repeat, the
  // last value read wins.
  for (const StatusValue& v : reading.values) registers[v.registerId][v.label] = v.value;
  // Time since `start` in whole milliseconds, truncated by duration_cast; a reading taken before
  // `start` gives a negative number.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reading.at - start).count();
  return {{"time_ms", ms}, {"registers", registers}};
}

nlohmann::ordered_json RowReadJson(const RegisterDesc& r, int32_t word,
                                   std::span<const uint8_t> bytes) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["register"] = RegisterId(r);
  // A page read as bytes returns right after "bytes", so its object never has "value" or "fields".
  if (r.bytes.readAsBytes) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (uint8_t b : bytes) array.push_back(b);
    out["bytes"] = std::move(array);
    return out;
  }
  // Only the low 16 bits of the word count: a word of 0x12340028 gives a value of 40 (0x28).
  const int32_t value = word & 0xFFFF;
  out["value"] = value;
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  // Each status field is decoded from the masked value, not from the full word.
  for (const StatusField& f : r.status) fields[f.label] = FieldValue(f, value);
  out["fields"] = std::move(fields);
  return out;
}

// Reads nothing from the board: it takes the last word and byte buffer the protocol holds. It
// passes the first bytes.count bytes of ByteRegs, so that count must not exceed the buffer's size.
nlohmann::ordered_json RowReadJson(Operations& ops, const RegisterDesc& r) {
  const BoardProtocol& proto = ops.protocol();
  return RowReadJson(r, proto.RegReadValue,
                     std::span(proto.ByteRegs).first(static_cast<size_t>(r.bytes.count)));
}

nlohmann::ordered_json IdReadJson(Operations& ops) {
  // IDL: 0..3 = 2, 4, 6, 8 bytes, as the read asked for them.
  const int length = ops.panel().Get(ControlName(FieldByName("PA0E", "IDL").field)).option;
  nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
  // Bytes are taken from the end of IdCode backwards, each masked to 0..255. Option 1 gives 4
  // bytes: IdCode[7], [6], [5], [4].
  for (int k = 0; k < 2 * (length + 1); ++k)
    bytes.push_back(ops.protocol().IdCode[static_cast<size_t>(7 - k)] & 0xFF);
  return {{"id", std::move(bytes)}};
}

nlohmann::ordered_json FifoReadJson(Operations& ops) {
  nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
  // Every byte of RxFifoData, in buffer order.
  for (uint8_t b : ops.protocol().RxFifoData) bytes.push_back(b);
  return {{"fifo", std::move(bytes)}};
}

namespace {

template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& v) {
  // An empty optional becomes JSON null, so "no value" is never printed as 0.
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json LinkTestJson(const LinkTestResult& r) {
  // Per() is computed once; when it is empty, per, per_low and per_high are all null together.
  const std::optional<Proportion> per = r.Per();
  nlohmann::ordered_json packets = nlohmann::ordered_json::array();
  for (const PacketRow& p : r.packets) {
    // Each packet's rssi is null when that packet has none.
    packets.push_back({{"index", p.index},
                       {"result", PacketResultText(p.result)},
                       {"bit_errors", p.bitErrors},
                       {"rssi", OrNull(p.rssi)},
                       {"ms", p.ms}});
  }
  return {{"sent", r.sent},
          {"received", r.received},
          {"crc_errors", r.crcErrors},
          {"damaged", r.damaged},
          {"missed", r.missed},
          {"per", OrNull(per ? std::optional(per->value) : std::nullopt)},
          {"per_low", OrNull(per ? std::optional(per->low) : std::nullopt)},
          {"per_high", OrNull(per ? std::optional(per->high) : std::nullopt)},
          {"bit_errors", r.bitErrors},
          {"ber", OrNull(r.Ber())},
          {"rssi_mean", OrNull(r.RssiMean())},
          {"rssi_min", OrNull(r.RssiMin())},
          {"rssi_max", OrNull(r.RssiMax())},
          {"packets", std::move(packets)}};
}

}  // namespace rfreg
