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
#include "link/reply_timing.h"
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
  // The time-out of a test frame, which Auto Scan waits for on every port at once.
  static constexpr std::chrono::milliseconds kShortTimeout = kFrameTimeoutShort;
  // After a failed command the line is drained until it has been quiet for twice that
  // command's time-out, so that its late reply is discarded, not taken by the next
  // frame. The drain gives up this much later than that quiet time: longer is a flood.
  static constexpr std::chrono::milliseconds kDrainBound{250};
  // The least time the end of an operation listens for bytes no command asked for;
  // a slow line listens longer (link/reply_timing.h).
  static constexpr std::chrono::milliseconds kQuietCheck = ReplyTiming::kQuietFloor;

  // `byteRegs` is the register image's staging buffer for multi-byte registers:
  // source of WriteByteReg, target of ReadByteReg.
  explicit BoardProtocol(std::array<uint8_t, kByteRegsSize>& byteRegs);

  // The port the commands use; not owned. Commands fail at once without one.
  void SetLink(SerialLink* link) {
    link_ = link;
    timing_.Forget();
    unsettled_.reset();
    drainGiveUps_ = 0;
    trouble_.clear();
    lastSent_.clear();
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
  // Asked before each frame: once it answers true no more frames are sent (the user
  // interrupted the program), and Interrupted() tells that a command was held back,
  // until the next operation begins.
  void SetStopRequest(std::function<bool()> stop) { stop_ = std::move(stop); }
  // What the stop request answers now; false without one.
  bool StopRequested() const { return stop_ && stop_(); }
  bool Interrupted() const { return interrupted_; }
  void ShowStatus(const std::string& text) const;

  // An operation (one button, one CLI command) begins: earlier line trouble is
  // forgotten.
  void BeginOperation();
  // After the operation's last exchange: listens for bytes that no command asked for
  // (a repeated or stray reply), which make the operation's trouble, as long as the
  // line's timing says a reply shifted by one could still come.
  void EndOperation();
  // What the line has shown of its reply timing since it was set.
  const ReplyTiming& Timing() const { return timing_; }
  // Why the line cannot be trusted for the rest of the operation ("" while it can):
  // bytes that answered no command, or a line that never falls quiet. Every command
  // fails without sending while it is set.
  const std::string& LineTrouble() const { return trouble_; }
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
  // of exactly `form`; a failure drains the line before it returns.
  [[nodiscard]] bool ExchangeFrame(std::string_view runningText, Expect form,
                                   std::chrono::milliseconds timeout);
  // Reads into RxFrame until `length` bytes or the deadline (or a hang-up). Bytes
  // before the first '$' cannot begin a reply and are discarded. False when nothing
  // that could be a reply came.
  [[nodiscard]] bool Getdata(size_t length, SteadyTime deadline);
  // Reads and discards until the line has been quiet for twice `timeout` and the
  // line's longest delay (link/reply_timing.h), giving up kDrainBound after that. A second give-up in a row is a flood: the line trouble.
  // `drained`, when given, gets the bytes discarded.
  bool Drain(std::chrono::milliseconds timeout, Bytes* drained = nullptr);
  // The command failed: drains its line. A complete reply of the wrong form with more
  // bytes behind it means the line carries more replies than frames: line trouble.
  void FailedReply(const Expect& form, std::chrono::milliseconds timeout);
  // Bytes that answered no command: discarded, and the operation's trouble.
  void Stray(const Bytes& bytes, const Bytes& after);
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
  std::function<bool()> stop_;
  bool interrupted_ = false;
  // Set while the line may still carry bytes for a failed command, whose time-out it
  // holds: the next frame drains first.
  std::optional<std::chrono::milliseconds> unsettled_;
  int drainGiveUps_ = 0;
  std::string trouble_;
  // The last frame written, which unexpected bytes are said to follow.
  Bytes lastSent_;
  // When the last reply that was taken had come in.
  SteadyTime lastReplyAt_{};
  ReplyTiming timing_;
  // Whether the operation wrote a frame and its last exchange left the line settled.
  bool quietCheckDue_ = false;
};

}  // namespace rfreg
