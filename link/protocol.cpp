#include "link/protocol.h"

#include <utility>

namespace rfreg {
namespace {

using std::chrono::milliseconds;

constexpr uint8_t kStart = '$';
constexpr uint8_t kEnd = 0x0D;

// Frames are '$', command letters, hex-digit fields, CR; nothing else.
class Frame {
 public:
  explicit Frame(std::string_view letters) {
    bytes_.push_back(kStart);
    for (char c : letters) bytes_.push_back(static_cast<uint8_t>(c));
  }
  Frame& Digit(int n) {
    bytes_.push_back(static_cast<uint8_t>("0123456789ABCDEF"[n & 0x0F]));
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

// A reply digit is read like a one-character hex text: either case, anything else 0.
int DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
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
  return reply.size() >= 2 && reply[0] == kStart && reply[1] == AckCode;
}

bool BoardProtocol::HasData(size_t digits) const {
  return RxFrame.size() >= digits + 1 && RxFrame[0] == kStart;
}

uint8_t BoardProtocol::ReplyByte(size_t i) const {
  return static_cast<uint8_t>(16 * DigitValue(RxFrame[2 * i + 1]) + DigitValue(RxFrame[2 * i + 2]));
}

bool BoardProtocol::ExchangeFrame(std::string_view runningText, size_t threshold,
                                  milliseconds timeout) {
  if (!runningText.empty()) ShowStatus(std::string(runningText));
  RxFrame.clear();
  if (link_ == nullptr || !link_->IsOpen()) return false;
  link_->FlushInput();
  TraceFrame(TraceDirection::Sent, TxFrame);
  if (!link_->Write(TxFrame)) return false;
  CmdStartTick = std::chrono::steady_clock::now();
  const size_t waiting = link_->WaitForBytes(threshold, CmdStartTick + timeout, pump_);
  // A hang-up ends the wait early; only a reply that was already complete counts then.
  if (link_->HungUp() && waiting < threshold) {
    RxFrame = link_->ReadAll();
    if (!RxFrame.empty()) TraceFrame(TraceDirection::Received, RxFrame);
    return false;
  }
  return Getdata();
}

bool BoardProtocol::Getdata() {
  RxFrame = link_->ReadAll();
  if (!RxFrame.empty()) TraceFrame(TraceDirection::Received, RxFrame);
  return !RxFrame.empty();
}

bool BoardProtocol::AckCommand(Bytes frame, std::string_view runningText, milliseconds timeout) {
  TxFrame = std::move(frame);
  return ExchangeFrame(runningText, kAckThreshold, timeout) && IsAck(RxFrame);
}

bool BoardProtocol::TestDevice() {
  return AckCommand(TestDeviceFrame(), "", kShortTimeout);
}

bool BoardProtocol::SendDeviceID(int n) {
  if (n < 0 || n > 15) return false;
  TxFrame = Frame("D").Digit(n).End();
  // Compared with the constant 6, not AckCode.
  return ExchangeFrame("Set Device ID..", kAckThreshold, kShortTimeout) && RxFrame.size() >= 2 &&
         RxFrame[0] == kStart && RxFrame[1] == kAck;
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
  TxFrame = Frame("RC").Byte(a).End();
  if (!ExchangeFrame("Read Control Register..", 6, kShortTimeout) || !HasData(4)) return false;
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
  TxFrame = Frame("RB").Byte(a).Byte(n).End();
  if (!ExchangeFrame("Read Control Register..", 2u * n + 2, kShortTimeout) || !HasData(2u * n))
    return false;
  for (size_t i = 0; i < n; ++i) ByteRegs[i] = ReplyByte(i);
  return true;
}

bool BoardProtocol::ReadId4() {
  TxFrame = Frame("RI").End();
  if (!ExchangeFrame("Read ID...", 10, kShortTimeout) || !HasData(8)) return false;
  for (size_t j = 0; j < 4; ++j) IdCode[7 - j] = ReplyByte(j);
  return true;
}

bool BoardProtocol::ReadId8() {
  TxFrame = Frame("RH").End();
  if (!ExchangeFrame("Read ID...", 18, kShortTimeout) || !HasData(16)) return false;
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
  TxFrame = Frame("F").Digit(p).End();
  if (!ExchangeFrame("", 34, kMidTimeout) || !HasData(32)) return false;
  const size_t base = static_cast<size_t>(p - 5) * 16;
  for (size_t i = 0; i < 16; ++i) RxFifoData[base + i] = ReplyByte(i);
  return true;
}

}  // namespace rfreg
