// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's radio on the simulated air: packets in FIFO mode, sent on the TX strobe
// and received while the chip listens, with the settings that must agree.
#include <algorithm>
#include <array>
#include <cmath>

#include "sim/chip.h"

namespace sim {
namespace {

constexpr int kStandby = Chip::kResetState;
constexpr int kRx = 4, kTx = 5;

// The board's crystal, the one the editor's calculator starts with.
constexpr double kCrystalHz = 12.8e6;
// Mode control (0x0F): FMS, FIFO mode.
constexpr uint16_t kFms = 1u << 7;
// Page A 14 (Code): PML[1:0] 1:0 and PML[2] 15, IDL[0] 2 and IDL[1] 14, CRCS 3,
// FECS 4, MCS 6.
constexpr uint16_t kCrcs = 1u << 3, kFecs = 1u << 4, kMcs = 1u << 6;
constexpr std::array<int, 8> kPreambleBytes = {1, 2, 3, 4, 16, 32, 48, 64};
// Rx I (0x0A) BW[1:0], bits 3:2: the IF filter, and so how far off a sender may be.
constexpr std::array<double, 4> kIfBandwidthHz = {50e3, 100e3, 150e3, 250e3};
constexpr int kCrcBits = 16;
// A received level wanders by up to this much under --live-status.
constexpr double kRssiNoiseDb = 3;

int Bit(uint16_t v, int bit) {
  return (v >> bit) & 1;
}

}  // namespace

bool Chip::FifoMode() const {
  return (main_[0x0F] & kFms) != 0;
}

RadioSetup Chip::Setup() const {
  RadioSetup s;
  // 0x01 IP[8:0], 0x02 FP[15:0], 0x06 RFC[3:0] in bits 15:12.
  const double n = (main_[1] & 0x1FF) + main_[2] / 65536.0;
  s.rfHz = kCrystalHz / ((main_[6] >> 12) + 1) * n;
  // 0x00 CSC[2:0] in bits 2:0 and SDR[6:0] in bits 15:9.
  s.bitRate = kCrystalHz / 64 / ((main_[0] & 7) + 1) / ((main_[0] >> 9) + 1);
  const uint16_t code = pageA_[14];
  const int idl = Bit(code, 2) | Bit(code, 14) << 1;
  s.id.assign(id_.begin(), id_.begin() + 2 * (idl + 1));
  // FEP[13:8] in Page A 10 bits 13:8, FEP[7:0] in Page A 13 bits 7:0.
  const int fep = ((pageA_[10] >> 8) & 0x3F) << 8 | (pageA_[13] & 0xFF);
  s.length = std::min(fep + 1, kFifoSize);
  s.crc = (code & kCrcs) != 0;
  s.fec = (code & kFecs) != 0;
  return s;
}

std::chrono::nanoseconds Chip::AirDuration() const {
  const RadioSetup s = Setup();
  const uint16_t code = pageA_[14];
  const int preamble = kPreambleBytes[static_cast<size_t>((code & 3) | Bit(code, 15) << 2)];
  // FEC sends 7 bits for every 4 of payload and CRC; Manchester two chips a bit.
  double coded = (s.length + (s.crc ? 2 : 0)) * 8.0;
  if (s.fec) coded = coded * 7 / 4;
  double bits = (preamble + static_cast<double>(s.id.size())) * 8 + coded;
  if (code & kMcs) bits *= 2;
  return std::chrono::nanoseconds(static_cast<int64_t>(std::ceil(bits / s.bitRate * 1e9)));
}

void Chip::ClearRadio() {
  hearing_.reset();
  txEnd_.reset();
  crcFlag_ = fecFlag_ = false;
  rssi_.reset();
}

void Chip::Strobe(int state, AirTime at) {
  state_ = state;
  hearing_.reset();
  txEnd_.reset();
  if (state == kRx) {
    rxSince_ = at;
    crcFlag_ = fecFlag_ = false;
    rssi_.reset();
  }
  if (state == kTx && FifoMode()) {
    AirPacket p;
    p.setup = Setup();
    p.payload.assign(txFifo_.begin(), txFifo_.begin() + p.setup.length);
    p.start = at;
    p.end = at + AirDuration();
    txEnd_ = p.end;
    if (air_.link) air_.link->Send(p);
  }
}

void Chip::Advance(AirTime now) {
  if (txEnd_ && now >= *txEnd_) {
    state_ = kStandby;
    txEnd_.reset();
  }
  if (air_.link) {
    for (const AirPacket& p : air_.link->Take()) Hear(p);
  }
  if (hearing_ && state_ == kRx && now >= hearing_->packet.end) Receive();
}

void Chip::Hear(const AirPacket& p) {
  // Only a chip that listened from the packet's first bit, and is not already hearing
  // another, can catch it.
  if (state_ != kRx || !FifoMode() || hearing_ || p.start < rxSince_) return;
  const RadioSetup mine = Setup();
  const double tolerance = kIfBandwidthHz[static_cast<size_t>((main_[0x0A] >> 2) & 3)] / 2;
  if (std::abs(p.setup.rfHz - mine.rfHz) > tolerance) return;
  if (std::abs(p.setup.bitRate - mine.bitRate) > mine.bitRate * 1e-9) return;
  if (p.setup.id != mine.id || p.setup.length != mine.length || p.setup.crc != mine.crc ||
      p.setup.fec != mine.fec) {
    return;
  }
  std::uniform_real_distribution<double> chance(0, 1);
  if (chance(airRandom_) < air_.loss) return;
  Heard heard{p, false, 0};
  if (air_.ber > 0) {
    for (uint8_t& byte : heard.packet.payload) {
      for (int bit = 0; bit < 8; ++bit) {
        if (chance(airRandom_) >= air_.ber) continue;
        byte = static_cast<uint8_t>(byte ^ (1u << bit));
        heard.flipped = true;
      }
    }
    for (int bit = 0; p.setup.crc && bit < kCrcBits; ++bit) {
      if (chance(airRandom_) < air_.ber) heard.flipped = true;
    }
  }
  double dbm = air_.rssiDbm;
  if (liveStatus_) dbm += (chance(airRandom_) * 2 - 1) * kRssiNoiseDb;
  heard.rssi = RssiReading(dbm);
  hearing_ = std::move(heard);
}

void Chip::Receive() {
  const Heard& h = *hearing_;
  std::copy(h.packet.payload.begin(), h.packet.payload.end(), rxFifo_.begin());
  crcFlag_ = h.packet.setup.crc && h.flipped;
  fecFlag_ = h.packet.setup.fec && h.flipped;
  rssi_ = h.rssi;
  // A packet received, the chip leaves RX on its own.
  state_ = kStandby;
  hearing_.reset();
}

}  // namespace sim
