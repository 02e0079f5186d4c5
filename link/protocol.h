// SPDX-License-Identifier: GPL-3.0-or-later
// The board's command frames: one function per frame kind of the frame table
// (link/frame_kinds.h), all sharing one exchange (ExchangeFrame) and one receive
// step (Getdata). Every command returns
// true when the reply had exactly the form the command expects; on false no data
// target changes and nothing is retried.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/frame_kinds.h"
#include "link/serial_link.h"

namespace rfreg {

// Sent: a frame, once written. Received: the bytes taken as a command's reply.
// Discarded: bytes that were no reply to the command waiting (late or stray).
enum class TraceDirection { Sent, Received, Discarded };

class BoardProtocol {
 public:
  using StatusSink = std::function<void(const std::string&)>;
  using Pump = std::function<void()>;
  using Trace = std::function<void(TraceDirection, const Bytes&)>;

  static constexpr size_t kByteRegsSize = 41;
  // The board's acknowledge byte; a negative acknowledge (21) and anything else fail.
  static constexpr int kAck = 6;
  // Every command without data back waits for '$', the acknowledge byte and the
  // board's closing byte.
  static constexpr size_t kAckThreshold = 3;
  // The silence the next frame waits for after a failure, so that a late reply is discarded.
  // 40 ms: two 16 ms USB latency periods (head, tail) + the longest reply, 34 x 173.6 us.
  static constexpr std::chrono::milliseconds kQuietTime{40};
  // The time-out of a test frame, which Auto Scan waits for on every port at once.
  static constexpr std::chrono::milliseconds kShortTimeout = kFrameTimeoutShort;
  // The longest drain. 250 ms: a few late replies back to back; longer is a flood, not sent.
  static constexpr std::chrono::milliseconds kDrainBound{250};

  // `byteRegs` is the register image's staging buffer for multi-byte registers:
  // source of WriteByteReg, target of ReadByteReg.
  explicit BoardProtocol(std::array<uint8_t, kByteRegsSize>& byteRegs);

  // The port the commands use; not owned. Commands fail at once without one.
  void SetLink(SerialLink* link) {
    link_ = link;
    noisyAt_.reset();
  }
  SerialLink* Link() const { return link_; }
  // Receives each command's running text for the status bar.
  void SetStatusSink(StatusSink sink) { status_ = std::move(sink); }
  // Serves user events between the short waits of a command.
  void SetPump(Pump pump) { pump_ = std::move(pump); }
  const Pump& GetPump() const { return pump_; }
  // Sees every frame written, every reply read and every byte discarded, for logs and
  // the simulator trace.
  void SetTrace(Trace trace) { trace_ = std::move(trace); }
  void ShowStatus(const std::string& text) const;
  void TraceFrame(TraceDirection direction, const Bytes& bytes) const;

  [[nodiscard]] bool TestDevice();
  [[nodiscard]] bool SendDeviceID(int n);
  [[nodiscard]] bool ResetRadio();
  [[nodiscard]] bool ResetTxFifoPointer();
  [[nodiscard]] bool ResetRxFifoPointer();
  [[nodiscard]] bool SendStrobe(uint8_t s);
  [[nodiscard]] bool WriteCtrlReg(uint8_t a, int32_t v);
  [[nodiscard]] bool ReadCtrlReg(uint8_t a);
  // n bytes of ByteRegs from index 0; n above 41 fails without sending.
  [[nodiscard]] bool WriteByteReg(uint8_t a, uint8_t n);
  [[nodiscard]] bool ReadByteReg(uint8_t a, uint8_t n);
  [[nodiscard]] bool ReadId4();
  [[nodiscard]] bool ReadId8();
  [[nodiscard]] bool WriteId4(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
  // The ID bytes in the order given (the callers pass 2, 6 or 8).
  [[nodiscard]] bool WriteIdBytes(std::span<const uint8_t> bytes);
  // p = 1..4 sends TxFifoData[(p-1)*16 ..+15]; any other p fails without sending.
  [[nodiscard]] bool WriteFifoPacket(int p);
  [[nodiscard]] bool WriteTxFifo();
  [[nodiscard]] bool ReadRxFifo();
  // p = 5..8 fills RxFifoData[(p-5)*16 ..+15]; any other p fails without sending.
  [[nodiscard]] bool ReadFifoData(int p);

  // The TestDevice frame and its test, for Auto Scan, which probes many ports at once.
  static Bytes TestDeviceFrame();
  // Exactly '$', AckCode and one closing byte.
  [[nodiscard]] bool IsAck(const Bytes& reply) const;

  Bytes TxFrame;
  Bytes RxFrame;
  int AckCode = kAck;
  SteadyTime CmdStartTick{};
  int32_t RegReadValue = 0;
  std::array<uint8_t, kByteRegsSize>& ByteRegs;
  std::array<int16_t, 9> IdCode{};
  std::array<uint8_t, 64> TxFifoData{};
  std::array<uint8_t, 64> RxFifoData{};

 private:
  // What a command expects back: an acknowledge ('$', the code, one closing byte)
  // when `digits` is 0, otherwise '$', that many hex digits (either case) and CR.
  struct Expect {
    size_t digits = 0;
    int ackCode = kAck;
    size_t Length() const { return digits == 0 ? kAckThreshold : digits + 2; }
  };

  // Running text ("" leaves the status bar alone), a quiet line, one write, then
  // Getdata until the reply's length or more than `timeout`. True only for a reply
  // of exactly `form`; any failure makes the next frame wait for a quiet line.
  [[nodiscard]] bool ExchangeFrame(std::string_view runningText, Expect form,
                                   std::chrono::milliseconds timeout);
  // Reads into RxFrame until `length` bytes or the deadline (or a hang-up). Bytes
  // before the first '$' cannot begin a reply and are discarded. False when nothing
  // that could be a reply came.
  [[nodiscard]] bool Getdata(size_t length, SteadyTime deadline);
  // Discards whatever is waiting and, after a failure or stray bytes, drains until
  // the line has been quiet for kQuietTime. False when it did not fall quiet within
  // kDrainBound.
  [[nodiscard]] bool SettleLine();
  void Discard(const Bytes& bytes);
  [[nodiscard]] bool HasForm(const Bytes& reply, const Expect& form) const;
  // One frame of kind `id` with the kind's running text, time-out and reply.
  [[nodiscard]] bool Send(FrameId id, Bytes frame);
  [[nodiscard]] bool Send(FrameId id, Bytes frame, size_t replyDigits);
  // The byte written as two reply digits at RxFrame[1 + 2*i].
  uint8_t ReplyByte(size_t i) const;

  SerialLink* link_ = nullptr;
  StatusSink status_;
  Pump pump_;
  Trace trace_;
  // Set by a failed exchange or stray bytes: the last moment the line was known to
  // be busy, from which the next frame counts kQuietTime.
  std::optional<SteadyTime> noisyAt_;
};

}  // namespace rfreg
