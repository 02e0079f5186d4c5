// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "sim/air.h"

namespace sim {

// Which calibrations report failure (their fail flag reads back 1).
struct CalFailures {
  bool fb = false;  // IF filter bank: FBCF in 0x0E
  bool vc = false;  // VCO current: VCCF in Page A 10
  bool vb = false;  // VCO bank: VBCF in 0x0E
  int vbAtIp = -1;  // VCO bank fails only while 0x01 holds this integer part (IP[8:0])
};

// A bit the chip gets wrong: every write that reaches the register leaves this bit
// inverted, so a read-back differs from what was written.
struct BitFlip {
  enum Space { Main, PageA, PageB } space = Main;
  int index = 0;  // address (Main) or page number
  int bit = 0;    // 0 = LSB; on a byte page counted from the LSB of its last byte
};

// The RF chip behind the board: main registers, Page A and Page B behind the
// 0x08/0x09 windows, byte-string pages, calibrations, strobe state, ID and
// FIFOs. Register values are the chip's; Read*() adds read-only status.
class Chip {
 public:
  static constexpr int kMainCount = 16;
  static constexpr int kPageACount = 16;
  static constexpr int kPageBCount = 21;
  static constexpr int kFifoSize = 64;
  static constexpr int kIdSize = 8;
  // Strobe index 2 (Standby) is where the chip sits after a reset.
  static constexpr int kResetState = 2;

  // `liveStatus`: measured fields move as on a real chip (an ADC reading with noise,
  // an RSSI that follows the strobe state, a wandering RC oscillator count); without
  // it every read of them gives the same value.
  // `air`: the simulated air the chip's packets go out on and come in from.
  explicit Chip(CalFailures failures = {}, bool liveStatus = false, AirOptions air = {});

  // The bytes of Page B page `page` when it is a byte page (9, 10, 12, 14), else 0.
  [[nodiscard]] static size_t BytePageSize(int page);

  // Bits each later write to their register leaves inverted.
  void SetFlips(std::vector<BitFlip> flips) { flips_ = std::move(flips); }
  // The flips the writes since the last call carried out, in order; clears the list.
  [[nodiscard]] std::vector<BitFlip> TakeFlipped() { return std::exchange(flipped_, {}); }

  // Registers, pages, calibration results and strobe state to reset values.
  // The ID code and the FIFO contents survive a reset.
  void Reset();

  // A write through the control interface; 0x08/0x09 reach the selected page.
  void Write(int addr, uint16_t value);
  // What a read through the control interface returns.
  [[nodiscard]] uint16_t Read(int addr) const;

  // Byte-string access to the Page B page selected in 0x07 (pages 9, 10, 12,
  // 14). False when that page is not a byte page or the count is not its size.
  [[nodiscard]] bool WriteBytes(const std::vector<uint8_t>& bytes);
  [[nodiscard]] std::optional<std::vector<uint8_t>> ReadBytes(size_t count) const;

  [[nodiscard]] int PageASelect() const { return main_[7] >> 12; }
  [[nodiscard]] int PageBSelect() const { return (main_[7] >> 7) & 0x1F; }

  // Stored register contents (what was written, with self-clearing bits cleared).
  [[nodiscard]] uint16_t Main(int addr) const;
  [[nodiscard]] uint16_t PageA(int page) const;
  [[nodiscard]] uint16_t PageB(int page) const;
  // Bytes of a byte page in wire order (first byte sent first); empty for others.
  [[nodiscard]] std::vector<uint8_t> BytePage(int page) const;

  // A strobe command at time `at`. In FIFO mode (FMS = 1) the TX strobe sends the TX
  // FIFO's first FEP + 1 bytes on the air and the chip returns to Standby when the
  // packet has left; the RX strobe waits for a packet.
  void Strobe(int state, AirTime at = {});
  [[nodiscard]] int State() const { return state_; }
  // Time has come to `now`: a packet sent is done, packets on the air are heard, a
  // packet heard to its end is received. Every frame brings the chip here first.
  void Advance(AirTime now);
  // What the chip sends and listens for with its present registers.
  [[nodiscard]] RadioSetup Setup() const;
  // How long a packet of the present settings takes on the air.
  [[nodiscard]] std::chrono::nanoseconds AirDuration() const;

  std::vector<uint8_t>& Id() { return id_; }
  [[nodiscard]] const std::vector<uint8_t>& Id() const { return id_; }

  std::vector<uint8_t>& TxFifo() { return txFifo_; }
  [[nodiscard]] const std::vector<uint8_t>& TxFifo() const { return txFifo_; }
  std::vector<uint8_t>& RxFifo() { return rxFifo_; }
  [[nodiscard]] const std::vector<uint8_t>& RxFifo() const { return rxFifo_; }
  int txPointer = 0;
  int rxPointer = 0;

 private:
  [[nodiscard]] uint16_t ReadPageA(int page) const;
  [[nodiscard]] uint16_t ReadAdc() const;
  // Uniform noise in -spread..spread.
  [[nodiscard]] int Noise(int spread) const;
  [[nodiscard]] bool Awake() const;
  void RunCalibrations(uint16_t mode);
  // Applies the flips of the register just written.
  void FlipWritten(BitFlip::Space space, int index);
  [[nodiscard]] std::vector<uint8_t>* BytePageOf(int page);
  [[nodiscard]] const std::vector<uint8_t>* BytePageOf(int page) const;

  [[nodiscard]] bool FifoMode() const;
  // A packet on the air while the chip listens: kept when it can be heard.
  void Hear(const AirPacket& packet);
  // The packet heard to its end lands in the RX FIFO.
  void Receive();
  void ClearRadio();

  CalFailures failures_;
  bool liveStatus_;
  AirOptions air_;
  std::mt19937 airRandom_;
  // The radio: when the chip began listening, the packet it is hearing, when its own
  // packet leaves the air, and what the last packet received left in the status.
  AirTime rxSince_{};
  struct Heard {
    AirPacket packet;  // its payload as it arrives, bit errors and all
    bool flipped;      // a payload or CRC bit arrived flipped
    int rssi;          // the reading it leaves in ADC[7:0]
  };
  std::optional<Heard> hearing_;
  std::optional<AirTime> txEnd_;
  bool crcFlag_ = false, fecFlag_ = false;
  std::optional<int> rssi_;
  // Reads are const to the registers, but a measurement draws new noise each time.
  mutable std::minstd_rand noise_{20240501};
  std::array<uint16_t, kMainCount> main_{};
  std::array<uint16_t, kPageACount> pageA_{};
  std::array<uint16_t, kPageBCount> pageB_{};
  std::vector<uint8_t> ccm2_, ccm3_, ccm5_, btnCmd_;  // Page B 9, 10, 12, 14
  int state_ = kResetState;
  std::vector<BitFlip> flips_, flipped_;

  struct Calibration {
    int fb = 0, vb = 0, vcb = 0, rlm = 0, rhm = 0;
    bool fbcf = false, vbcf = false, vccf = false;
  } cal_;

  std::vector<uint8_t> id_;
  std::vector<uint8_t> txFifo_, rxFifo_;
};

}  // namespace sim
