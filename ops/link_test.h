// SPDX-License-Identifier: GPL-3.0-or-later
// The link test between two boards: one transmits packets from its TX FIFO, the other
// receives them, and the test counts what arrived, with which errors and at which
// RSSI. The plan of one packet (which frames go to which board) is PlanPacket; the
// run is Operations::LinkTest.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/panel.h"

namespace rfreg {

// Damaged: received with payload bits that differ from what was sent while the CRC flag
// was clear (CRC off, or a receiver that does not report it).
enum class PacketResult { Ok, Crc, Damaged, Missed };

// "ok", "crc", "damaged", "missed".
std::string PacketResultText(PacketResult result);

struct PacketRow {
  int index = 0;  // 1 for the first packet
  PacketResult result = PacketResult::Missed;
  int bitErrors = 0;        // payload bits that differ from what was sent (received only)
  std::optional<int> rssi;  // ADC[7:0] of 0x0C after the packet (received only)
  double ms = 0;            // the packet's time, first frame to last
};

// A proportion with its 95% Wilson score interval; a bound at 0 or 1 is exactly that.
struct Proportion {
  double value = 0;
  double low = 0;
  double high = 0;
};
// `errors` of `trials`; nothing for no trials.
std::optional<Proportion> WilsonInterval(int errors, int trials);

struct LinkTestResult {
  int sent = 0;
  int received = 0;  // CRC errors and damaged packets included
  int crcErrors = 0;
  int damaged = 0;
  int missed = 0;
  int64_t bitErrors = 0;
  int64_t bitsReceived = 0;  // payload bits of the packets received
  std::vector<PacketRow> packets;
  bool cancelled = false;
  std::string failure;  // why a board ended the test early; "" when none did
  std::string refusal;  // why the test did not start; nothing was sent

  // Packets not received intact: CRC errors, damaged packets and misses, over the
  // packets sent.
  [[nodiscard]] std::optional<Proportion> Per() const;
  // Bit errors over the payload bits received; nothing before a packet was received.
  [[nodiscard]] std::optional<double> Ber() const;
  [[nodiscard]] std::optional<double> RssiMean() const;
  [[nodiscard]] std::optional<int> RssiMin() const;
  [[nodiscard]] std::optional<int> RssiMax() const;
  // The test ran to its last packet.
  [[nodiscard]] bool Complete() const { return refusal.empty() && failure.empty() && !cancelled; }
};

// The summary lines: counts, PER with its interval, BER, RSSI (the last three once
// there is something to say).
std::vector<std::string> LinkTestSummary(const LinkTestResult& result);

// The per-packet rows as CSV: "index,result,bit_errors,rssi,ms", CR LF line ends; a
// missed packet has an empty RSSI.
std::string LinkTestCsv(const LinkTestResult& result);

// What each packet carries.
enum class PayloadKind {
  Counter,  // byte i is i: the same every packet
  File,     // the FIFO data file's bytes: the same every packet
  Random,   // new seeded random bytes every packet
};

struct LinkTestOptions {
  int packets = 100;
  PayloadKind payload = PayloadKind::Counter;
  std::array<uint8_t, 64> fileBytes{};  // PayloadKind::File
  uint32_t seed = 1;                    // PayloadKind::Random
};

// The payload of packet `index` (1..), `length` bytes.
std::vector<uint8_t> PacketPayload(const LinkTestOptions& options, int index, int length);

// Told of every packet; asked before each whether to go on.
class LinkTestProgress {
 public:
  virtual ~LinkTestProgress() = default;
  virtual void Packet(const PacketRow& row, const LinkTestResult& soFar, int total) = 0;
  virtual bool Cancelled() = 0;
};

// What the settings of both boards give the plan.
struct LinkSettings {
  int length = 0;  // payload bytes, FEP + 1
  std::chrono::microseconds airTime{};
  std::chrono::microseconds wait{};  // after the TX strobe, before the receiver is read
};

// Why these settings cannot carry the test's packets, naming the field ("" when they
// can): FIFO mode, a fixed FIFO length that fits the 64-byte FIFO, and the strobes (not
// TRER) driving TX and RX. `board` names the board in the message.
std::string LinkRefusal(const Panel& settings, const std::string& board);

// The payload length, air time and wait of the transmitter's settings: preamble, ID
// code, payload and CRC at the data rate of SDR and CSC from the calculator's crystal,
// FEC 7 bits for 4, Manchester two chips a bit.
LinkSettings LinkSettingsOf(const Panel& tx);

// One step of a packet's plan, in order.
enum class LinkBoard { Tx, Rx };
enum class PacketStep {
  WritePayload,   // TX: the FIFO quarters the payload needs, then the TX FIFO write
  ResetRxFifo,    // RX: RX FIFO pointer reset
  RxStrobe,       // RX: listen
  ResetTxFifo,    // TX: TX FIFO pointer reset
  TxStrobe,       // TX: send
  Wait,           // the air time and a margin
  ReadMode,       // RX: mode control: TRER still set = nothing received; CRCF
  StandbyStrobe,  // RX, after a miss: stop listening
  ReadRssi,       // RX: ADC[7:0]
  ReadPayload,    // RX: the RX FIFO read, then the quarters the payload fills
};

struct PlannedStep {
  LinkBoard board;
  PacketStep step;
};

// The steps of one packet: `writePayload` when its payload differs from the last one
// sent; `received` chooses the steps after the mode control read.
std::vector<PlannedStep> PlanPacket(bool writePayload, bool received);

}  // namespace rfreg
