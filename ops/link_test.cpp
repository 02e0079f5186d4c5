// SPDX-License-Identifier: GPL-3.0-or-later
// The link test: its plan, its arithmetic and its run on two boards.
#include "ops/link_test.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "format/number_text.h"
#include "model/text.h"
#include "ops/operations.h"
#include "ops/status_decode.h"

namespace rfreg {
namespace {

// z of a two-sided 95% interval.
constexpr double kZ95 = 1.959963984540054;
// The 16-byte quarters of the board's FIFO buffer: packets 1..4 carry TX data to the
// board, 5..8 fetch RX data from it.
constexpr int kQuarter = 16;
// Quarter numbers are offsets. A 20-byte payload needs two quarters, so the TX steps send packets
// 1 and 2 and the RX steps fetch packets 5 and 6.
constexpr int kFirstTxQuarter = 1, kFirstRxQuarter = 5;
// The ceiling on FEP + 1. LinkRefusal refuses a larger setting, and LinkSettingsOf clamps the
// length to it.
constexpr int kFifoBytes = 64;
// Past the air time: a tenth of it and a millisecond, for the board to start the packet
// (PLL and TX settling) and the receiver to see its end.
constexpr std::chrono::microseconds kMarginFixed{1000};
// For example, an air time of 2000 us gives a wait of 2000 + 200 + 1000 = 3200 us.
constexpr int kMarginDivisor = 10;

// A setting of the settings by field name, from the register image.
int64_t Setting(const Panel& p, std::string_view registerId, std::string_view name) {
  const FieldRef f = FieldByName(registerId, name);
  // Each bit run is read from the field's own register or, when the run lives in another register,
  // from that register's cell. Extract joins them, so a field split over two registers comes back
  // as one number.
  return Extract(f.field.runs, [&](const BitRun& run) -> int64_t {
    return RegisterCell(p.image, run.Own() ? f.reg : *FindRegisterById(run.cell));
  });
}

// The number an option of a combo field stands for ("16 byte" -> 16).
double OptionNumber(const Panel& p, std::string_view registerId, std::string_view name) {
  const FieldRef f = FieldByName(registerId, name);
  const auto v = static_cast<size_t>(Setting(p, registerId, name));
  // A setting past the end of the option list gives 0 instead of reading out of range.
  return v < f.field.options.size() ? LeadingNumber(f.field.options[v]) : 0;
}

// FEP, split over Page A 10 (FEP[13:8]) and Page A 13 (FEP[7:0]).
int64_t FifoEnd(const Panel& p) {
  // Page A 13 holds the low byte, hence the shift by 8. FEP[13:8] = 1 and FEP[7:0] = 0x3F give
  // 0x13F, which is 319.
  return Setting(p, "PA0A", "FEP") << 8 | Setting(p, "PA0D", "FEP");
}

// A status field in a word read back.
int StatusBits(std::string_view registerId, std::string_view name, int32_t word) {
  return static_cast<int>(FieldValue(StatusFieldByName(registerId, name), word));
}

uint8_t RegisterAddress(std::string_view registerId) {
  // The register number cut to a byte, as the control register frames take it.
  return static_cast<uint8_t>(FindRegisterById(registerId)->number);
}

bool SendCommand(CommandId id, BoardProtocol& protocol) {
  // The result is whether the given board's protocol took the command's frame.
  return CommandOf(id).frame->send(protocol);
}

int Quarters(int length) {
  // Rounds up: 16 bytes need one quarter, 17 need two and 64 need four.
  return (length + kQuarter - 1) / kQuarter;
}

std::string StepName(PacketStep step) {
  switch (step) {
    case PacketStep::WritePayload:
      return "TX FIFO write";
    case PacketStep::ResetRxFifo:
      return "RX FIFO pointer reset";
    case PacketStep::RxStrobe:
      return "RX strobe";
    case PacketStep::ResetTxFifo:
      return "TX FIFO pointer reset";
    case PacketStep::TxStrobe:
      return "TX strobe";
    case PacketStep::Wait:
      return "wait";
    case PacketStep::ReadMode:
      return "mode control read";
    case PacketStep::StandbyStrobe:
      return "Standby strobe";
    case PacketStep::ReadRssi:
      return "RSSI read";
    case PacketStep::ReadPayload:
      return "RX FIFO read";
  }
  // Reached only for a value outside the enumerators; the failure text then ends on an empty step
  // name.
  return "";
}

}  // namespace

std::string PacketResultText(PacketResult result) {
  switch (result) {
    case PacketResult::Ok:
      return "ok";
    case PacketResult::Crc:
      return "crc";
    case PacketResult::Damaged:
      return "damaged";
    case PacketResult::Missed:
      break;
  }
  // Missed, and any value outside the enumerators, both give "missed".
  return "missed";
}

std::optional<Proportion> WilsonInterval(int errors, int trials) {
  // Without this, the summary would print a PER before any packet was sent.
  if (trials <= 0) return std::nullopt;
  const double n = trials;
  const double p = errors / n;
  const double z2 = kZ95 * kZ95;
  // With 0 errors in 100 trials, z² is about 3.8415 and the centre is 0.0192 / 1.0384, about
  // 0.0185. The half width comes out the same, so the interval runs from 0 to about 0.037.
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // With no error (or no success) the bound is 0 (1) exactly; rounding leaves a 1e-18.
  const double low = errors <= 0 ? 0.0 : std::max(0.0, centre - half);
  const double high = errors >= trials ? 1.0 : std::min(1.0, centre + half);
  return Proportion{p, low, high};
}

std::optional<Proportion> LinkTestResult::Per() const {
  // Misses, CRC errors and damaged packets all count against the packets sent. A payload with
  // wrong bits is an error even when its CRC flag was clear.
  return WilsonInterval(crcErrors + damaged + missed, sent);
}

std::optional<double> LinkTestResult::Ber() const {
  // Only received packets add bits, so a run of nothing but misses gives no BER rather than 0.
  if (bitsReceived == 0) return std::nullopt;
  return static_cast<double>(bitErrors) / static_cast<double>(bitsReceived);
}

std::optional<double> LinkTestResult::RssiMean() const {
  double sum = 0;
  int n = 0;
  for (const PacketRow& r : packets) {
    // A missed packet's RSSI is reset in DoLinkTest, so only received packets enter the mean,
    // minimum and maximum.
    if (!r.rssi) continue;
    sum += *r.rssi;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return sum / n;
}

std::optional<int> LinkTestResult::RssiMin() const {
  std::optional<int> low;
  for (const PacketRow& r : packets) {
    if (r.rssi && (!low || *r.rssi < *low)) low = r.rssi;
  }
  return low;
}

std::optional<int> LinkTestResult::RssiMax() const {
  std::optional<int> high;
  for (const PacketRow& r : packets) {
    if (r.rssi && (!high || *r.rssi > *high)) high = r.rssi;
  }
  return high;
}

std::vector<uint8_t> PacketPayload(const LinkTestOptions& options, int index, int length) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  switch (options.payload) {
    case PayloadKind::Counter:
      // With lengths of at most 64 bytes, byte i is just i, and every packet carries the same
      // bytes.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
      break;
    case PayloadKind::File:
      // Copies at most `length` bytes of the file; any bytes past the file stay zero from the
      // vector's construction.
      std::copy_n(options.fileBytes.begin(), std::min(bytes.size(), options.fileBytes.size()),
                  bytes.begin());
      break;
    case PayloadKind::Random: {
      // Packet `index` of a seed is the same in every run, whatever came before it.
      std::seed_seq seq{options.seed, static_cast<uint32_t>(index)};
      std::mt19937 random(seq);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() & 0xFF);
      break;
    }
  }
  return bytes;
}

std::string LinkRefusal(const Panel& s, const std::string& board) {
  const std::string start = board + " settings cannot carry packets: ";
  // The checks run in order and only the first that fails is reported. A board in Direct mode that
  // also has INFS set is told about FMS alone.
  if (Setting(s, "0F", "FMS") == 0) {
    return start + "FMS (0F) is Direct mode; the link test needs FIFO mode (FMS = 1)";
  }
  if (Setting(s, "0D", "INFS") != 0) {
    return start + "INFS (0D) is 1, infinite length; the link test needs a fixed length (INFS = 0)";
  }
  // FEP 63 gives 64 bytes and passes; FEP 64 gives 65 and is refused.
  if (const int64_t fep = FifoEnd(s); fep + 1 > kFifoBytes) {
    return start + "FEP (PA0A, PA0D) is " + DecimalText(fep) + ", " + DecimalText(fep + 1) +
           " bytes; the FIFO holds " + DecimalText(kFifoBytes) + " (FEP at most " +
           DecimalText(kFifoBytes - 1) + ")";
  }
  if (Setting(s, "0F", "TRER") != 0) {
    return start + "TRER (0F) is 1; the link test drives TX and RX by strobes (TRER = 0)";
  }
  return "";
}

LinkSettings LinkSettingsOf(const Panel& tx) {
  LinkSettings s;
  // The clamp keeps the length at 64 even when LinkRefusal was not consulted first.
  s.length = static_cast<int>(std::min<int64_t>(FifoEnd(tx) + 1, kFifoBytes));
  double crystalMhz = LeadingNumber(tx.Get("crystal_freq_0").text);
  // An unreadable or non-positive crystal text falls back to 12.8 MHz.
  if (crystalMhz <= 0) crystalMhz = 12.8;
  // 12.8 MHz with CSC = 0 and SDR = 0 gives 12.8e6 / 64 = 200000 bits per second; SDR = 9 lowers
  // that to 20000.
  const double bitRate = crystalMhz * 1e6 / 64 / static_cast<double>(Setting(tx, "00", "CSC") + 1) /
                         static_cast<double>(Setting(tx, "00", "SDR") + 1);
  const bool crc = Setting(tx, "PA0E", "CRCS") != 0;
  // The payload, plus two CRC bytes when CRC is on, in bits. With FEC on, these go out as 7 bits
  // for every 4, while the preamble and ID below are not coded.
  double coded = (s.length + (crc ? 2 : 0)) * 8.0;
  if (Setting(tx, "PA0E", "FECS") != 0) coded = coded * 7 / 4;
  // For example, a 4-byte preamble, a 4-byte ID and 64 bytes with CRC give 64 + 528 = 592 bits. At
  // 200000 bits per second that is 2960 us, so the wait is 2960 + 296 + 1000 = 4256 us.
  double bits = (OptionNumber(tx, "PA0E", "PML") + OptionNumber(tx, "PA0E", "IDL")) * 8 + coded;
  if (Setting(tx, "PA0E", "MCS") != 0) bits *= 2;
  // Rounded up to whole microseconds.
  s.airTime = std::chrono::microseconds(static_cast<int64_t>(std::ceil(bits / bitRate * 1e6)));
  s.wait = s.airTime + s.airTime / kMarginDivisor + kMarginFixed;
  return s;
}

std::vector<PlannedStep> PlanPacket(bool writePayload, bool received) {
  std::vector<PlannedStep> plan;
  // The payload write comes first, and only when the FIFO needs a new payload; this spares the
  // quarter frames for an unchanged payload.
  if (writePayload) plan.push_back({LinkBoard::Tx, PacketStep::WritePayload});
  // The receiver is reset and listening before the transmitter is strobed, so the packet cannot
  // start before RX does.
  plan.insert(plan.end(), {{LinkBoard::Rx, PacketStep::ResetRxFifo},
                           {LinkBoard::Rx, PacketStep::RxStrobe},
                           {LinkBoard::Tx, PacketStep::ResetTxFifo},
                           {LinkBoard::Tx, PacketStep::TxStrobe},
                           {LinkBoard::Rx, PacketStep::Wait},
                           {LinkBoard::Rx, PacketStep::ReadMode}});
  // Both plans are the same up to ReadMode. DoLinkTest can therefore swap plans after the mode
  // read without running any step twice.
  if (received) {
    plan.push_back({LinkBoard::Rx, PacketStep::ReadRssi});
    plan.push_back({LinkBoard::Rx, PacketStep::ReadPayload});
  } else {
    plan.push_back({LinkBoard::Rx, PacketStep::StandbyStrobe});
  }
  return plan;
}

std::vector<std::string> LinkTestSummary(const LinkTestResult& r) {
  std::vector<std::string> lines;
  lines.push_back("Link test: " + DecimalText(r.sent) + " sent, " + DecimalText(r.received) +
                  " received, " + DecimalText(r.crcErrors) + " with CRC errors, " +
                  DecimalText(r.damaged) + " damaged, " + DecimalText(r.missed) + " missed");
  const auto fixed = [](double v) { return NumberText(v, std::chars_format::fixed, 4); };
  if (const auto per = r.Per()) {
    lines.push_back("PER " + fixed(per->value) + " (95% interval " + fixed(per->low) + " to " +
                    fixed(per->high) + ")");
  }
  if (const auto ber = r.Ber()) {
    lines.push_back("BER " + NumberText(*ber, std::chars_format::general, 3) + " (" +
                    DecimalText(r.bitErrors) + " bit errors in " + DecimalText(r.bitsReceived) +
                    " bits)");
  }
  // A mean exists only when some packet has a reading, so RssiMin and RssiMax surely have values
  // here.
  if (const auto mean = r.RssiMean()) {
    lines.push_back("RSSI mean " + NumberText(*mean, std::chars_format::fixed, 1) + ", min " +
                    DecimalText(*r.RssiMin()) + ", max " + DecimalText(*r.RssiMax()));
  }
  return lines;
}

std::string LinkTestCsv(const LinkTestResult& result) {
  std::string out = "index,result,bit_errors,rssi,ms\r\n";
  for (const PacketRow& r : result.packets) {
    // A missed packet leaves the RSSI column empty between its commas.
    out += DecimalText(r.index) + "," + PacketResultText(r.result) + "," +
           DecimalText(r.bitErrors) + "," + (r.rssi ? DecimalText(*r.rssi) : std::string()) + "," +
           NumberText(r.ms, std::chars_format::fixed, 3) + "\r\n";
  }
  return out;
}

// Runs on the transmitter's Operations, with rx as the receiver. The result is filled as the test
// goes, so an early stop still leaves the packets done so far in it.
void Operations::DoLinkTest(Operations& rx, const LinkTestOptions& options,
                            LinkTestProgress& progress, LinkTestResult& result) {
  // Rewrites the log with the summary and any failure. In the status, a stop wins over a failure.
  const auto report = [&] {
    panel_.ClearLog();
    for (const std::string& line : LinkTestSummary(result)) panel_.AppendLog(line + "\r\n");
    if (!result.failure.empty()) panel_.AppendLog(result.failure + "\r\n");
    panel_.SetStatus(result.cancelled         ? "Link test stopped"
                     : result.failure.empty() ? "Link test Completed"
                                              : "Link test Fail");
    if (result.cancelled) result_ = OpResult::Cancelled;
  };
  // Each board is guarded and loaded in turn, and the first that fails ends the test before any
  // packet is sent.
  for (Operations* board : {this, &rx}) {
    const std::string who = board == this ? "Transmitter" : "Receiver";
    if (!board->Guard()) {
      result.failure = who + ": " + board->panel_.Status();
      // The failure is noted on this, the transmitter's Operations, whichever board failed.
      Note(false);
      report();
      return;
    }
    // Both boards get their settings; the packets need nothing else from the image.
    board->DoLoadAll();
    // Checked before the failure count, so an interrupted Load All reads as a stop, not a failure.
    if (board->protocol_.Interrupted()) {
      result.cancelled = true;
      report();
      return;
    }
    if (board->loadAll_.failed > 0 || !board->protocol_.LineTrouble().empty()) {
      result.failure = who + ": Load All failed at " +
                       (board->loadAll_.firstFailed.empty() ? std::string("its line")
                                                            : board->loadAll_.firstFailed);
      Note(false);
      report();
      return;
    }
  }

  // The packets go through the transmitter's FIFO data, which is also what the user
  // loaded for "Write to Tx FIFO": it is theirs again after the test.
  const std::array<uint8_t, 64> usersFifoData = protocol_.TxFifoData;
  // The length and wait come from the transmitter's image alone.
  const LinkSettings settings = LinkSettingsOf(panel_);
  const uint8_t modeAddress = RegisterAddress("0F");
  const uint8_t adcAddress = RegisterAddress("0C");
  const int quarters = Quarters(settings.length);
  const int total = options.packets;
  // Empty at first, so the first packet always writes its payload. After that, Counter and File
  // payloads are never written again, while Random payloads are written every packet.
  std::vector<uint8_t> inFifo;  // what the transmitter's TX FIFO holds
  for (int index = 1; index <= total; ++index) {
    // Asked only between packets, so a packet already under way runs to its end.
    if (progress.Cancelled()) {
      result.cancelled = true;
      break;
    }
    // Measured on the transmitter's line clock; row.ms spans every step of the packet, the wait
    // included.
    const SteadyTime start = protocol_.Link()->Now();
    const std::vector<uint8_t> payload = PacketPayload(options, index, settings.length);
    PacketRow row;
    row.index = index;
    bool received = true;
    bool crc = false;
    const auto run = [&](const PlannedStep& s) -> bool {
      BoardProtocol& p = (s.board == LinkBoard::Tx ? *this : rx).protocol_;
      switch (s.step) {
        case PacketStep::WritePayload:
          // Only the first `length` bytes of TxFifoData change; the rest keep their bytes.
          std::copy(payload.begin(), payload.end(), p.TxFifoData.begin());
          for (int q = 0; q < quarters; ++q) {
            if (!p.WriteFifoPacket(kFirstTxQuarter + q)) return false;
          }
          if (!p.WriteTxFifo()) return false;
          inFifo = payload;
          return true;
        case PacketStep::ResetRxFifo:
          return SendCommand(CommandId::ResetRxFifo, p);
        case PacketStep::RxStrobe:
          return SendCommand(CommandId::Rx, p);
        case PacketStep::ResetTxFifo:
          return SendCommand(CommandId::ResetTxFifo, p);
        case PacketStep::TxStrobe:
          return SendCommand(CommandId::Tx, p);
        case PacketStep::Wait: {
          SerialLink* line = p.Link();
          if (line == nullptr) return false;
          // No reply is due: this only sleeps (serving the window) until the packet is done.
          line->WaitForBytes(std::numeric_limits<size_t>::max(), line->Now() + settings.wait,
                             p.GetPump());
          return true;
        }
        case PacketStep::ReadMode:
          if (!p.ReadCtrlReg(modeAddress)) return false;
          // The chip clears TRER when it leaves RX with a packet; still set, it heard none.
          received = StatusBits("0F", "TRER", p.RegReadValue) == 0;
          crc = StatusBits("0F", "CRCF", p.RegReadValue) != 0;
          return true;
        case PacketStep::StandbyStrobe:
          return SendCommand(CommandId::Standby, p);
        case PacketStep::ReadRssi:
          if (!p.ReadCtrlReg(adcAddress)) return false;
          // The ADC field of 0x0C, read right after the mode read found a packet.
          row.rssi = StatusBits("0C", "ADC", p.RegReadValue);
          return true;
        case PacketStep::ReadPayload:
          if (!p.ReadRxFifo()) return false;
          for (int q = 0; q < quarters; ++q) {
            if (!p.ReadFifoData(kFirstRxQuarter + q)) return false;
          }
          for (size_t i = 0; i < payload.size(); ++i) {
            // XOR sets each bit that differs and popcount counts them: 0x5A read back as 0x58 adds
            // 1.
            row.bitErrors += std::popcount(static_cast<unsigned>(payload[i] ^ p.RxFifoData[i]));
          }
          return true;
      }
      // Reached only for a step outside the enumerators, which counts as a failed frame.
      return false;
    };

    const bool write = inFifo != payload;
    std::vector<PlannedStep> plan = PlanPacket(write, true);
    bool done = true;
    for (size_t k = 0; k < plan.size(); ++k) {
      if (run(plan[k])) {
        // A miss goes on with the other plan, which is the same up to the mode read.
        if (plan[k].step == PacketStep::ReadMode && !received) plan = PlanPacket(write, false);
        continue;
      }
      done = false;
      // An interrupt on either board ends the test as a stop, with no failure text.
      if (protocol_.Interrupted() || rx.protocol_.Interrupted()) {
        result.cancelled = true;
        break;
      }
      // The failure is noted on the board whose step did not go through.
      Operations& board = plan[k].board == LinkBoard::Tx ? *this : rx;
      board.Note(false);
      const SerialLink* line = board.protocol_.Link();
      result.failure = "Link test stopped at packet " + DecimalText(index) + " of " +
                       DecimalText(total) + ": the " +
                       (plan[k].board == LinkBoard::Tx ? "transmitter" : "receiver") +
                       (line ? " (" + line->Name() + ")" : std::string()) +
                       (board.BoardLost() ? " went away at the " : " did not answer the ") +
                       StepName(plan[k].step);
      // The FIFO may hold anything after a failed write.
      inFifo.clear();
      break;
    }
    // A packet that stopped part-way is neither counted nor given a row.
    if (!done) break;

    row.ms = std::chrono::duration<double, std::milli>(protocol_.Link()->Now() - start).count();
    // The payload read back is what counts: a packet with a wrong bit is no success
    // because the CRC flag did not say so.
    row.result = !received           ? PacketResult::Missed
                 : crc               ? PacketResult::Crc
                 : row.bitErrors > 0 ? PacketResult::Damaged
                                     : PacketResult::Ok;
    ++result.sent;
    if (received) {
      ++result.received;
      result.bitErrors += row.bitErrors;
      result.bitsReceived += static_cast<int64_t>(settings.length) * 8;
    } else {
      // A miss contributes no bit errors, no RSSI and no bits to the BER.
      row.bitErrors = 0;
      row.rssi.reset();
      ++result.missed;
    }
    if (row.result == PacketResult::Crc) ++result.crcErrors;
    if (row.result == PacketResult::Damaged) ++result.damaged;
    result.packets.push_back(row);
    progress.Packet(result.packets.back(), result, total);
  }
  // Every loop exit is a break, so the user's FIFO data is put back after stops and failures too.
  protocol_.TxFifoData = usersFifoData;
  report();
}

}  // namespace rfreg
