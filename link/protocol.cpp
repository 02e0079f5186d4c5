// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/protocol.h"

#include <algorithm>
#include <utility>

namespace rfreg {
namespace {

using std::chrono::milliseconds;

constexpr uint8_t kStart = kFrameStart;
constexpr uint8_t kEnd = kFrameEnd;

// The hex digit of 0..15, upper case, as frames carry it.
uint8_t HexDigit(int n) {
  return static_cast<uint8_t>("0123456789ABCDEF"[n & 0x0F]);
}

// Frames are '$', the kind's letters, hex-digit fields, CR; nothing else.
class Frame {
 public:
  explicit Frame(FrameId id) {
    bytes_.push_back(kStart);
    for (char c : KindOf(id).letters) bytes_.push_back(static_cast<uint8_t>(c));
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
  return Frame(FrameId::TestDevice).End();
}

bool BoardProtocol::IsAck(const Bytes& reply) const {
  return HasForm(reply, Expect{0, AckCode});
}

bool BoardProtocol::HasForm(const Bytes& reply, const Expect& form) const {
  return ParseReply(reply, form.digits, form.ackCode) ==
         (form.digits == 0 ? ReplyForm::Ack : ReplyForm::Data);
}

uint8_t BoardProtocol::ReplyByte(size_t i) const {
  return static_cast<uint8_t>(16 * DigitValue(RxFrame[2 * i + 1]) + DigitValue(RxFrame[2 * i + 2]));
}

void BoardProtocol::Discard(const Bytes& bytes) {
  if (!bytes.empty()) TraceFrame(TraceDirection::Discarded, bytes);
}

void BoardProtocol::BeginOperation() {
  trouble_.clear();
  // An interrupt ends the operation it came in; the next one (a script that caught
  // the interrupt, say) runs unless it is asked to stop again.
  interrupted_ = false;
  quietCheckDue_ = false;
  timing_.BeginOperation();
}

void BoardProtocol::EndOperation() {
  if (!quietCheckDue_ || !trouble_.empty() || link_ == nullptr || !link_->IsOpen()) return;
  quietCheckDue_ = false;
  const SteadyTime quietUntil =
      std::max(link_->Now() + kQuietCheck,
               lastReplyAt_ + std::chrono::duration_cast<SteadyTime::duration>(
                                  timing_.QuietAfterLastReply()));
  if (link_->WaitForBytes(1, quietUntil, pump_) == 0) return;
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

bool BoardProtocol::Drain(milliseconds timeout, Bytes* drainedBytes) {
  const auto quietFor =
      2 * timeout + std::chrono::duration_cast<SteadyTime::duration>(timing_.LineDelay());
  SteadyTime noisyAt = link_->Now();
  const SteadyTime giveUp = noisyAt + quietFor + kDrainBound;
  Bytes drained;
  bool quiet = false;
  for (;;) {
    const Bytes got = link_->ReadAll();
    const SteadyTime now = link_->Now();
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
  if (drainedBytes != nullptr) *drainedBytes = drained;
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

bool BoardProtocol::ExchangeFrame(std::string_view runningText, Expect form,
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
  const SteadyTime sentAt = link_->Now();
  if (!link_->Write(TxFrame)) {
    // A frame that may have left in part leaves the line as unsure as a failed reply.
    unsettled_ = timeout;
    return false;
  }
  TraceFrame(TraceDirection::Sent, TxFrame);
  const Bytes previous = std::exchange(lastSent_, TxFrame);
  CmdStartTick = link_->Now();
  const SteadyTime deadline = CmdStartTick + timeout;
  // The first byte's time tells whether it can answer this frame at all, and what the
  // line's latency is (link/reply_timing.h).
  std::optional<SteadyTime> firstAt;
  if (link_->WaitForBytes(1, deadline, pump_) > 0) {
    firstAt = link_->Now();
    const auto early =
        std::chrono::duration_cast<SteadyTime::duration>(timing_.EarlyWindow(TxFrame.size()));
    if (*firstAt < sentAt + early) {
      Stray(link_->ReadAll(), previous);
      Drain(timeout);
      return false;
    }
  }
  if (Getdata(form.Length(), deadline) && HasForm(RxFrame, form)) {
    lastReplyAt_ = link_->Now();
    timing_.Observe(TxFrame.size(), firstAt.value_or(lastReplyAt_) - sentAt);
    quietCheckDue_ = true;
    return true;
  }
  FailedReply(form, timeout);
  return false;
}

void BoardProtocol::FailedReply(const Expect& form, milliseconds timeout) {
  // A reply cut short, or none, may still be on its way: the drain takes it. A whole
  // reply, though, is all the board had to say to this frame: another reply's '$'
  // behind it means replies and frames are out of step (a repeated reply taken by an
  // earlier frame, an echo). A line ending's LF is no reply.
  Bytes behind;
  if (RxFrame.size() > form.Length()) behind.assign(RxFrame.begin() + form.Length(), RxFrame.end());
  const bool whole = RxFrame.size() >= form.Length();
  Bytes drained;
  Drain(timeout, &drained);
  behind.insert(behind.end(), drained.begin(), drained.end());
  if (whole && std::find(behind.begin(), behind.end(), kStart) != behind.end() &&
      trouble_.empty()) {
    trouble_ = "unexpected bytes from the board after " + FrameText(lastSent_);
  }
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

bool BoardProtocol::Send(FrameId id, Bytes frame, size_t replyDigits) {
  const FrameKind& kind = KindOf(id);
  TxFrame = std::move(frame);
  return ExchangeFrame(kind.runningText, Expect{replyDigits, AckCode}, kind.timeout);
}

bool BoardProtocol::Send(FrameId id, Bytes frame) {
  return Send(id, std::move(frame), KindOf(id).replyDigits);
}

bool BoardProtocol::TestDevice() {
  return Send(FrameId::TestDevice, TestDeviceFrame());
}

bool BoardProtocol::SendDeviceID(int n) {
  if (n < 0 || n > 15) return false;
  const FrameKind& kind = KindOf(FrameId::SetDeviceId);
  TxFrame = Frame(kind.id).Digit(n).End();
  // Compared with the constant 6, not AckCode.
  return ExchangeFrame(kind.runningText, Expect{0, kAck}, kind.timeout);
}

bool BoardProtocol::ResetRadio() {
  return Send(FrameId::ResetRadio, Frame(FrameId::ResetRadio).End());
}

bool BoardProtocol::ResetTxFifoPointer() {
  return Send(FrameId::ResetTxPointer, Frame(FrameId::ResetTxPointer).End());
}

bool BoardProtocol::ResetRxFifoPointer() {
  return Send(FrameId::ResetRxPointer, Frame(FrameId::ResetRxPointer).End());
}

bool BoardProtocol::SendStrobe(uint8_t s) {
  return Send(FrameId::Strobe, Frame(FrameId::Strobe).Byte(s).End());
}

bool BoardProtocol::WriteCtrlReg(uint8_t a, int32_t v) {
  return Send(FrameId::WriteRegister, Frame(FrameId::WriteRegister).Byte(a).Word(v).End());
}

bool BoardProtocol::ReadCtrlReg(uint8_t a) {
  if (!Send(FrameId::ReadRegister, Frame(FrameId::ReadRegister).Byte(a).End())) return false;
  RegReadValue = DigitValue(RxFrame[1]) * 4096 + DigitValue(RxFrame[2]) * 256 +
                 DigitValue(RxFrame[3]) * 16 + DigitValue(RxFrame[4]);
  return true;
}

bool BoardProtocol::WriteByteReg(uint8_t a, uint8_t n) {
  if (n > ByteRegs.size()) return false;
  return Send(FrameId::WriteBytes,
              Frame(FrameId::WriteBytes).Byte(a).Byte(n).Bytes(std::span(ByteRegs).first(n)).End());
}

bool BoardProtocol::ReadByteReg(uint8_t a, uint8_t n) {
  if (n > ByteRegs.size()) return false;
  if (!Send(FrameId::ReadBytes, Frame(FrameId::ReadBytes).Byte(a).Byte(n).End(), 2u * n))
    return false;
  for (size_t i = 0; i < n; ++i) ByteRegs[i] = ReplyByte(i);
  return true;
}

bool BoardProtocol::ReadId4() {
  if (!Send(FrameId::ReadId4, Frame(FrameId::ReadId4).End())) return false;
  for (size_t j = 0; j < 4; ++j) IdCode[7 - j] = ReplyByte(j);
  return true;
}

bool BoardProtocol::ReadId8() {
  if (!Send(FrameId::ReadId8, Frame(FrameId::ReadId8).End())) return false;
  for (size_t j = 0; j < 8; ++j) IdCode[7 - j] = ReplyByte(j);
  return true;
}

bool BoardProtocol::WriteId4(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  const std::array<uint8_t, 4> id{b1, b2, b3, b4};
  return Send(FrameId::WriteId4, Frame(FrameId::WriteId4).Bytes(id).End());
}

bool BoardProtocol::WriteIdBytes(std::span<const uint8_t> bytes) {
  return Send(FrameId::WriteIdBytes, Frame(FrameId::WriteIdBytes).Bytes(bytes).End());
}

bool BoardProtocol::WriteFifoPacket(int p) {
  const FrameKind& kind = KindOf(FrameId::WriteFifoPacket);
  if (p < kind.firstDigit || p > kind.lastDigit) return false;
  const auto quarter =
      std::span(TxFifoData).subspan(static_cast<size_t>(p - kind.firstDigit) * kind.dataBytes,
                                    kind.dataBytes);
  return Send(kind.id, Frame(kind.id).Digit(p).Bytes(quarter).End());
}

bool BoardProtocol::WriteTxFifo() {
  return Send(FrameId::WriteTxFifo, Frame(FrameId::WriteTxFifo).End());
}

bool BoardProtocol::ReadRxFifo() {
  return Send(FrameId::ReadRxFifo, Frame(FrameId::ReadRxFifo).End());
}

bool BoardProtocol::ReadFifoData(int p) {
  const FrameKind& kind = KindOf(FrameId::ReadFifoPacket);
  if (p < kind.firstDigit || p > kind.lastDigit) return false;
  if (!Send(kind.id, Frame(kind.id).Digit(p).End())) return false;
  const size_t base = static_cast<size_t>(p - kind.firstDigit) * 16;
  for (size_t i = 0; i < 16; ++i) RxFifoData[base + i] = ReplyByte(i);
  return true;
}

}  // namespace rfreg
