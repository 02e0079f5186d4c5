// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/chip.h"

#include <utility>

namespace sim {
namespace {

// Reset values: the values the editor sets up at start-up, so that a freshly
// reset chip and a freshly started editor agree. Page A 14 carries PML 1,
// IDL 1 and the whitening seed 0x25.
constexpr std::array<uint16_t, Chip::kMainCount> kMainReset = {
    0x0020, 0x0021, 0xD800, 0x0000, 0x0620, 0x0024, 0x0000, 0x0000,
    0x0000, 0x0000, 0x1890, 0x500B, 0x0000, 0x0002, 0x0000, 0x0000};
constexpr std::array<uint16_t, Chip::kPageACount> kPageAReset = {
    0x1540, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x403F, 0x1285, 0};
constexpr std::array<uint16_t, Chip::kPageBCount> kPageBReset = {0x0037, 0, 0, 0x1800};

// Mode control (0x0F) calibration enables; they clear themselves when done.
constexpr uint16_t kFbc = 1u << 1, kVbc = 1u << 2, kVcc = 1u << 11, kRssc = 1u << 12;

// Results the calibrations settle on. The VCO bank follows the integer part
// of the synthesizer (0x01 bits 8:0) so different channels give different banks.
constexpr int kFbResult = 8, kVcbResult = 9, kRlmResult = 60, kRhmResult = 140;

// 0x0C read-back by strobe state: PWR(15) XEM(14) PLLEM(13) TRSM(12) TREM(11)
// and, while receiving, an RSSI reading in ADC[7:0].
constexpr std::array<uint16_t, 8> kAdcStatus = {
    0x0000,  // sleep
    0x8000,  // idle
    0xC000,  // standby
    0xE000,  // PLL
    0xE85A,  // RX
    0xF800,  // TX
    0x0000,  // deep sleep, tri-state
    0x0000,  // deep sleep, pull-high
};

// Mode control (0x0F) as read in FIFO mode: TRX under way, CRC and FEC flags.
constexpr uint16_t kTrer = 1u << 3, kCrcf = 1u << 9, kFecf = 1u << 10;

// Live status: the levels the measurements move around.
constexpr int kRxState = 4;
constexpr int kRssiLevel = 0x5A, kSupplyLevel = 0x80, kRcoNominal = 500;

uint16_t Tail16(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size();
  return static_cast<uint16_t>(bytes[n - 2] << 8 | bytes[n - 1]);
}

}  // namespace

Chip::Chip(CalFailures failures, bool liveStatus, AirOptions air)
    : failures_(failures),
      liveStatus_(liveStatus),
      air_(std::move(air)),
      airRandom_(air_.seed),
      id_(kIdSize, 0),
      txFifo_(kFifoSize, 0),
      rxFifo_(kFifoSize, 0) {
  Reset();
}

void Chip::Reset() {
  main_ = kMainReset;
  pageA_ = kPageAReset;
  pageB_ = kPageBReset;
  ccm2_.assign(BytePageSize(9), 0);
  ccm3_.assign(BytePageSize(10), 0);
  ccm5_.assign(BytePageSize(12), 0);
  btnCmd_.assign(BytePageSize(14), 0);
  cal_ = {};
  state_ = kResetState;
  txPointer = 0;
  rxPointer = 0;
  ClearRadio();
}

size_t Chip::BytePageSize(int page) {
  switch (page) {
    case 9:
    case 10:
      return 16;
    case 12:
      return 17;
    case 14:
      return 3;
    default:
      return 0;
  }
}

void Chip::FlipWritten(BitFlip::Space space, int index) {
  for (const BitFlip& f : flips_) {
    if (f.space != space || f.index != index) continue;
    if (space == BitFlip::PageB && BytePageOf(index) != nullptr) {
      auto& bytes = *BytePageOf(index);
      bytes[bytes.size() - 1 - static_cast<size_t>(f.bit / 8)] ^=
          static_cast<uint8_t>(1u << (f.bit % 8));
    } else {
      auto& word = space == BitFlip::Main    ? main_[static_cast<size_t>(index)]
                   : space == BitFlip::PageA ? pageA_[static_cast<size_t>(index)]
                                             : pageB_[static_cast<size_t>(index)];
      word = static_cast<uint16_t>(word ^ (1u << f.bit));
    }
    flipped_.push_back(f);
  }
}

std::vector<uint8_t>* Chip::BytePageOf(int page) {
  return const_cast<std::vector<uint8_t>*>(std::as_const(*this).BytePageOf(page));
}

const std::vector<uint8_t>* Chip::BytePageOf(int page) const {
  switch (page) {
    case 9:
      return &ccm2_;
    case 10:
      return &ccm3_;
    case 12:
      return &ccm5_;
    case 14:
      return &btnCmd_;
    default:
      return nullptr;
  }
}

void Chip::Write(int addr, uint16_t value) {
  if (addr < 0 || addr >= kMainCount) return;
  if (addr == 8) {
    pageA_[static_cast<size_t>(PageASelect())] = value;
    FlipWritten(BitFlip::PageA, PageASelect());
  } else if (addr == 9) {
    const int page = PageBSelect();
    if (auto* bytes = BytePageOf(page)) {
      // A 16-bit write to a byte page lands in its last two bytes.
      const size_t n = bytes->size();
      (*bytes)[n - 2] = static_cast<uint8_t>(value >> 8);
      (*bytes)[n - 1] = static_cast<uint8_t>(value);
      FlipWritten(BitFlip::PageB, page);
    } else if (page < kPageBCount) {
      pageB_[static_cast<size_t>(page)] = value;
      FlipWritten(BitFlip::PageB, page);
    }  // pages above 20 do not exist; the chip ignores the write
  } else if (addr == 0x0F) {
    RunCalibrations(value);
    main_[0x0F] = value & static_cast<uint16_t>(~(kFbc | kVbc | kVcc | kRssc));
    FlipWritten(BitFlip::Main, addr);
  } else {
    main_[static_cast<size_t>(addr)] = value;
    FlipWritten(BitFlip::Main, addr);
  }
}

// Calibrations finish at once: the chip is modelled without settling time so
// that every run gives the same results.
void Chip::RunCalibrations(uint16_t mode) {
  if (mode & kFbc) {
    cal_.fb = kFbResult;
    cal_.fbcf = failures_.fb;
  }
  if (mode & kVbc) {
    cal_.vb = (main_[1] & 0x1FF) % 8;
    cal_.vbcf = failures_.vb || (main_[1] & 0x1FF) == failures_.vbAtIp;
  }
  if (mode & kVcc) {
    cal_.vcb = kVcbResult;
    cal_.vccf = failures_.vc;
  }
  if (mode & kRssc) {
    cal_.rlm = kRlmResult;
    cal_.rhm = kRhmResult;
  }
}

uint16_t Chip::Read(int addr) const {
  switch (addr) {
    case 8:
      return ReadPageA(PageASelect());
    case 9:
      return PageB(PageBSelect());
    case 0x0C:
      return ReadAdc();
    case 0x0E:
      return static_cast<uint16_t>(cal_.fb | cal_.fbcf << 4 | cal_.vb << 5 | cal_.vbcf << 8);
    case 0x0F: {
      // In FIFO mode TRER tells a packet under way, CRCF and FECF the last one received.
      const uint16_t written = Main(0x0F);
      if (!FifoMode()) return written;
      const bool busy = state_ == kRxState || txEnd_.has_value();
      return static_cast<uint16_t>((written & ~(kTrer | kCrcf | kFecf)) | (busy ? kTrer : 0) |
                                   (crcFlag_ ? kCrcf : 0) | (fecFlag_ ? kFecf : 0));
    }
    default:
      return Main(addr);
  }
}

int Chip::Noise(int spread) const {
  std::uniform_int_distribution<int> d(-spread, spread);
  return d(noise_);
}

bool Chip::Awake() const {
  return kAdcStatus[static_cast<size_t>(state_ & 7)] != 0;
}

uint16_t Chip::ReadAdc() const {
  const uint16_t flags = kAdcStatus[static_cast<size_t>(state_ & 7)];
  // The RSSI measured over the last packet received stays until the chip listens again.
  if (rssi_ && state_ != kRxState) return static_cast<uint16_t>((flags & 0xFF00) | *rssi_);
  if (!liveStatus_ || !Awake()) return flags;
  // Receiving, ADC[7:0] is the RSSI of the channel; otherwise the ADC measures the
  // supply, which sits still but for its noise.
  const int reading = state_ == kRxState ? kRssiLevel + Noise(6) : kSupplyLevel + Noise(2);
  return static_cast<uint16_t>((flags & 0xFF00) | reading);
}

uint16_t Chip::ReadPageA(int page) const {
  switch (page) {
    case 3:
      return static_cast<uint16_t>(cal_.rlm | cal_.rhm << 8);
    case 10:
      return static_cast<uint16_t>((pageA_[10] & 0xFFE0) | cal_.vcb | cal_.vccf << 4);
    case 1:
      if (!liveStatus_ || !Awake()) return PageA(page);
      // The WOR RC oscillator count wanders a little around its nominal 500.
      return static_cast<uint16_t>((pageA_[1] & 0xFC00) | (kRcoNominal + Noise(3)));
    default:
      return PageA(page);
  }
}

bool Chip::WriteBytes(const std::vector<uint8_t>& bytes) {
  auto* page = BytePageOf(PageBSelect());
  if (!page || page->size() != bytes.size()) return false;
  *page = bytes;
  FlipWritten(BitFlip::PageB, PageBSelect());
  return true;
}

std::optional<std::vector<uint8_t>> Chip::ReadBytes(size_t count) const {
  const auto* page = BytePageOf(PageBSelect());
  if (!page || page->size() != count) return std::nullopt;
  return *page;
}

uint16_t Chip::Main(int addr) const {
  if (addr < 0 || addr >= kMainCount) return 0;
  if (addr == 8) return PageA(PageASelect());
  if (addr == 9) return PageB(PageBSelect());
  return main_[static_cast<size_t>(addr)];
}

uint16_t Chip::PageA(int page) const {
  if (page < 0 || page >= kPageACount) return 0;
  return pageA_[static_cast<size_t>(page)];
}

uint16_t Chip::PageB(int page) const {
  if (const auto* bytes = BytePageOf(page)) return Tail16(*bytes);
  if (page < 0 || page >= kPageBCount) return 0;
  return pageB_[static_cast<size_t>(page)];
}

std::vector<uint8_t> Chip::BytePage(int page) const {
  const auto* bytes = BytePageOf(page);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace sim
