// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/protocol.h"

#include <algorithm>
#include <utility>

namespace rfreg {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kStart = '$';
constexpr uint8_t kEnd = 0x0D;

// The hex digit of 0..15, upper case, as frames carry it.
uint8_t HexDigit(int n) {
  return static_cast<uint8_t>("0123456789ABCDEF"[n & 0x0F]);
}

// A reply digit, either case; -1 for anything else.
int DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Frames are '$', command letters, hex-digit fields, CR; nothing else.
class Frame {
 public:
  explicit Frame(std::string_view letters) {
    bytes_.push_back(kStart);
    for (char c : letters) bytes_.push_back(static_cast<uint8_t>(c));
  }
  Frame& Digit(int n) {
    bytes_.push_back(HexDigit(n));
    return *this;
  }
  Frame& Byte(uint8_t b) { return Digit((b & 0xF0) / 16).Digit(b & 0x0F); }
  Frame& Word(int32_t v) {
    return Digit((v & 0xF000) / 4096)
        .Digit((v & 0x0F00) / 256)
        .Digit((v & 0x00F0) / 16)
        .Digit(v & 0x000F);
  }
  Frame& Bytes(std::span<const uint8_t> data) {
    for (uint8_t b : data) Byte(b);
    return *this;
  }
  rfreg::Bytes End() {
    bytes_.push_back(kEnd);
    return std::move(bytes_);
  }

 private:
  rfreg::Bytes bytes_;
};

// A frame as the log names it: its text without the closing CR.
std::string FrameText(const Bytes& frame) {
  std::string text(frame.begin(), frame.end());
  if (!text.empty() && text.back() == kEnd) text.pop_back();
  return text;
}

}  // namespace

BoardProtocol::BoardProtocol(std::array<uint8_t, kByteRegsSize>& byteRegs) : ByteRegs(byteRegs) {}

void BoardProtocol::ShowStatus(const std::string& text) const {
  if (status_) status_(text);
}

void BoardProtocol::TraceFrame(TraceDirection direction, const Bytes& bytes) const {
  if (trace_) trace_(direction, bytes);
}

Bytes BoardProtocol::TestDeviceFrame() {
  return Frame("T").End();
}

bool BoardProtocol::IsAck(const Bytes& reply) const {
  return HasForm(reply, ReplyForm{0, AckCode});
}

bool BoardProtocol::HasForm(const Bytes& reply, const ReplyForm& form) const {
  if (reply.size() != form.Length() || reply[0] != kStart) return false;
  if (form.digits == 0) return reply[1] == form.ackCode;
  const auto digits = std::span(reply).subspan(1, form.digits);
  return std::all_of(digits.begin(), digits.end(), [](uint8_t c) { return DigitValue(c) >= 0; }) &&
         reply.back() == kEnd;
}

uint8_t BoardProtocol::ReplyByte(size_t i) const {
  return static_cast<uint8_t>(16 * DigitValue(RxFrame[2 * i + 1]) + DigitValue(RxFrame[2 * i + 2]));
}

void BoardProtocol::Discard(const Bytes& bytes) {
  if (!bytes.empty()) TraceFrame(TraceDirection::Discarded, bytes);
}

void BoardProtocol::BeginOperation() {
  trouble_.clear();
  quietCheckDue_ = false;
}

void BoardProtocol::EndOperation() {
  if (!quietCheckDue_ || !trouble_.empty() || link_ == nullptr || !link_->IsOpen()) return;
  quietCheckDue_ = false;
  if (link_->WaitForBytes(1, Clock::now() + kQuietCheck, pump_) == 0) return;
  Stray(link_->ReadAll(), lastSent_);
}

void BoardProtocol::Stray(const Bytes& bytes, const Bytes& after) {
  Discard(bytes);
  // More may follow: the next frame drains first.
  if (!unsettled_) unsettled_ = kShortTimeout;
  if (!trouble_.empty()) return;
  trouble_ = after.empty() ? "unexpected bytes from the board before " + FrameText(TxFrame)
                           : "unexpected bytes from the board after " + FrameText(after);
}

bool BoardProtocol::Drain(milliseconds timeout) {
  const auto quietFor = 2 * timeout;
  SteadyTime noisyAt = Clock::now();
  const SteadyTime giveUp = noisyAt + quietFor + kDrainBound;
  Bytes drained;
  bool quiet = false;
  for (;;) {
    const Bytes got = link_->ReadAll();
    const SteadyTime now = Clock::now();
    if (!got.empty()) noisyAt = now;
    drained.insert(drained.end(), got.begin(), got.end());
    const SteadyTime quietAt = noisyAt + quietFor;
    quiet = now >= quietAt || link_->HungUp();
    if (quiet || now >= giveUp) break;
    // Nothing within the wait means its deadline passed (or the port hung up).
    if (link_->WaitForBytes(1, std::min(quietAt, giveUp), pump_) == 0) {
      quiet = quietAt <= giveUp || link_->HungUp();
      break;
    }
  }
  // One trace line for all that was drained.
  Discard(drained);
  if (quiet) {
    unsettled_.reset();
    drainGiveUps_ = 0;
    return true;
  }
  unsettled_ = timeout;
  if (++drainGiveUps_ >= 2 && trouble_.empty()) {
    trouble_ = "the board does not stop sending: stopped after " + FrameText(lastSent_);
  }
  return false;
}

bool BoardProtocol::ExchangeFrame(std::string_view runningText, ReplyForm form,
                                  milliseconds timeout) {
  if (!runningText.empty()) ShowStatus(std::string(runningText));
  RxFrame.clear();
  if (!trouble_.empty() || link_ == nullptr || !link_->IsOpen()) return false;
  if (stop_ && stop_()) {
    interrupted_ = true;
    return false;
  }
  quietCheckDue_ = false;
  if (unsettled_) {
    if (!Drain(*unsettled_)) return false;
  } else if (Bytes waiting = link_->ReadAll(); !waiting.empty()) {
    // The line was settled: these bytes answer no command.
    Stray(waiting, lastSent_);
    return false;
  }
  const SteadyTime sentAt = Clock::now();
  if (!link_->Write(TxFrame)) {
    // A frame that may have left in part leaves the line as unsure as a failed reply.
    unsettled_ = timeout;
    return false;
  }
  TraceFrame(TraceDirection::Sent, TxFrame);
  const Bytes previous = std::exchange(lastSent_, TxFrame);
  CmdStartTick = Clock::now();
  // No reply to this frame can start before the frame has left the wire.
  const SteadyTime earliest =
      sentAt + std::chrono::duration_cast<SteadyTime::duration>(kByteTime * TxFrame.size());
  if (link_->WaitForBytes(1, earliest, pump_) > 0 && Clock::now() < earliest) {
    Stray(link_->ReadAll(), previous);
    Drain(timeout);
    return false;
  }
  if (Getdata(form.Length(), CmdStartTick + timeout) && HasForm(RxFrame, form)) {
    quietCheckDue_ = true;
    return true;
  }
  Drain(timeout);
  return false;
}

bool BoardProtocol::Getdata(size_t length, SteadyTime deadline) {
  Bytes junk;
  for (;;) {
    const size_t need = length - std::min(length, RxFrame.size());
    const size_t waiting = link_->WaitForBytes(need, deadline, pump_);
    Bytes got = link_->ReadAll();
    const bool readNothing = got.empty();
    if (RxFrame.empty()) {
      // The tail of an earlier reply (a line ending's LF, say) is not this one's start.
      const auto start = std::find(got.begin(), got.end(), kStart);
      junk.insert(junk.end(), got.begin(), start);
      got.erase(got.begin(), start);
    }
    RxFrame.insert(RxFrame.end(), got.begin(), got.end());
    // A reply as long as expected (or longer, which fails its form) ends the wait,
    // and so does the deadline or a hang-up.
    if (RxFrame.size() >= length || waiting < need || readNothing || link_->HungUp()) break;
  }
  Discard(junk);
  if (!RxFrame.empty()) TraceFrame(TraceDirection::Received, RxFrame);
  return !RxFrame.empty();
}

bool BoardProtocol::AckCommand(Bytes frame, std::string_view runningText, milliseconds timeout) {
  TxFrame = std::move(frame);
  return ExchangeFrame(runningText, ReplyForm{0, AckCode}, timeout);
}

bool BoardProtocol::ReadCommand(Bytes frame, std::string_view runningText, size_t digits,
                                milliseconds timeout) {
  TxFrame = std::move(frame);
  return ExchangeFrame(runningText, ReplyForm{digits, AckCode}, timeout);
}

bool BoardProtocol::TestDevice() {
  return AckCommand(TestDeviceFrame(), "", kShortTimeout);
}

bool BoardProtocol::SendDeviceID(int n) {
  if (n < 0 || n > 15) return false;
  TxFrame = Frame("D").Digit(n).End();
  // Compared with the constant 6, not AckCode.
  return ExchangeFrame("Set Device ID..", ReplyForm{0, kAck}, kShortTimeout);
}

bool BoardProtocol::ResetRadio() {
  return AckCommand(Frame("S0").End(), "Reset Radio...", kShortTimeout);
}

bool BoardProtocol::ResetTxFifoPointer() {
  return AckCommand(Frame("S1").End(), "Reset FIFO TX Pointer...", kShortTimeout);
}

bool BoardProtocol::ResetRxFifoPointer() {
  return AckCommand(Frame("S2").End(), "Reset FIFO RX Pointer...", kShortTimeout);
}

bool BoardProtocol::SendStrobe(uint8_t s) {
  return AckCommand(Frame("WS").Byte(s).End(), "Reset Radio...", kShortTimeout);
}

bool BoardProtocol::WriteCtrlReg(uint8_t a, int32_t v) {
  return AckCommand(Frame("WC").Byte(a).Word(v).End(), "Write Control Register...", kShortTimeout);
}

bool BoardProtocol::ReadCtrlReg(uint8_t a) {
  if (!ReadCommand(Frame("RC").Byte(a).End(), "Read Control Register..", 4, kShortTimeout))
    return false;
  RegReadValue = DigitValue(RxFrame[1]) * 4096 + DigitValue(RxFrame[2]) * 256 +
                 DigitValue(RxFrame[3]) * 16 + DigitValue(RxFrame[4]);
  return true;
}

bool BoardProtocol::WriteByteReg(uint8_t a, uint8_t n) {
  if (n > ByteRegs.size()) return false;
  return AckCommand(Frame("WB").Byte(a).Byte(n).Bytes(std::span(ByteRegs).first(n)).End(),
                    "Write Bytes Register...", kShortTimeout);
}

bool BoardProtocol::ReadByteReg(uint8_t a, uint8_t n) {
  if (n > ByteRegs.size()) return false;
  if (!ReadCommand(Frame("RB").Byte(a).Byte(n).End(), "Read Control Register..", 2u * n,
                   kShortTimeout))
    return false;
  for (size_t i = 0; i < n; ++i) ByteRegs[i] = ReplyByte(i);
  return true;
}

bool BoardProtocol::ReadId4() {
  if (!ReadCommand(Frame("RI").End(), "Read ID...", 8, kShortTimeout)) return false;
  for (size_t j = 0; j < 4; ++j) IdCode[7 - j] = ReplyByte(j);
  return true;
}

bool BoardProtocol::ReadId8() {
  if (!ReadCommand(Frame("RH").End(), "Read ID...", 16, kShortTimeout)) return false;
  for (size_t j = 0; j < 8; ++j) IdCode[7 - j] = ReplyByte(j);
  return true;
}

bool BoardProtocol::WriteId4(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  const std::array<uint8_t, 4> id{b1, b2, b3, b4};
  return AckCommand(Frame("WI").Bytes(id).End(), "Write ID...", kMidTimeout);
}

bool BoardProtocol::WriteIdBytes(std::span<const uint8_t> bytes) {
  return AckCommand(Frame("WH").Bytes(bytes).End(), "Write ID...", kMidTimeout);
}

bool BoardProtocol::WriteFifoPacket(int p) {
  if (p < 1 || p > 4) return false;
  const auto quarter = std::span(TxFifoData).subspan(static_cast<size_t>(p - 1) * 16, 16);
  return AckCommand(Frame("F").Digit(p).Bytes(quarter).End(), "Write TX FIFO...", kShortTimeout);
}

bool BoardProtocol::WriteTxFifo() {
  return AckCommand(Frame("WF").End(), "Write TX FIFO...", kLongTimeout);
}

bool BoardProtocol::ReadRxFifo() {
  return AckCommand(Frame("RF").End(), "Read RX FIFO ...", kLongTimeout);
}

bool BoardProtocol::ReadFifoData(int p) {
  if (p < 5 || p > 8) return false;
  if (!ReadCommand(Frame("F").Digit(p).End(), "", 32, kMidTimeout)) return false;
  const size_t base = static_cast<size_t>(p - 5) * 16;
  for (size_t i = 0; i < 16; ++i) RxFifoData[base + i] = ReplyByte(i);
  return true;
}

}  // namespace rfreg
