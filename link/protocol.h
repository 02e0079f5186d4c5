// The board's command frames: one function per frame kind, all sharing one
// exchange (ExchangeFrame) and one receive step (Getdata). Every command returns
// true when the reply passed its test; on false no data target changes and
// nothing is retried.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "link/serial_link.h"

namespace rfreg {

enum class TraceDirection { Sent, Received };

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
  static constexpr std::chrono::milliseconds kShortTimeout{50};
  static constexpr std::chrono::milliseconds kMidTimeout{100};
  static constexpr std::chrono::milliseconds kLongTimeout{1000};

  // `byteRegs` is the register image's staging buffer for multi-byte registers:
  // source of WriteByteReg, target of ReadByteReg.
  explicit BoardProtocol(std::array<uint8_t, kByteRegsSize>& byteRegs);

  // The port the commands use; not owned. Commands fail at once without one.
  void SetLink(SerialLink* link) { link_ = link; }
  SerialLink* Link() const { return link_; }
  // Receives each command's running text for the status bar.
  void SetStatusSink(StatusSink sink) { status_ = std::move(sink); }
  // Serves user events between the short waits of a command.
  void SetPump(Pump pump) { pump_ = std::move(pump); }
  const Pump& GetPump() const { return pump_; }
  // Sees every frame written and every reply read, for logs and the simulator trace.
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
  // Running text ("" leaves the status bar alone), flush, one write, wait for
  // `threshold` bytes or more than `timeout`, then Getdata. False when the write
  // failed, the port hung up before the reply was complete, or nothing came.
  [[nodiscard]] bool ExchangeFrame(std::string_view runningText, size_t threshold,
                                   std::chrono::milliseconds timeout);
  [[nodiscard]] bool Getdata();
  [[nodiscard]] bool AckCommand(Bytes frame, std::string_view runningText,
                                std::chrono::milliseconds timeout);
  // '$' followed by at least `digits` data digits.
  [[nodiscard]] bool HasData(size_t digits) const;
  // The byte written as two reply digits at RxFrame[1 + 2*i].
  uint8_t ReplyByte(size_t i) const;

  SerialLink* link_ = nullptr;
  StatusSink status_;
  Pump pump_;
  Trace trace_;
};

}  // namespace rfreg
