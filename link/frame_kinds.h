// SPDX-License-Identifier: GPL-3.0-or-later
// The board's frame kinds as data: letters, arguments, the reply each expects, its
// time-out and running text. The frame builder (BoardProtocol) and the frame
// parser below both read this table, so a new frame kind is one row.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/serial_link.h"

namespace rfreg {

enum class FrameId {
  TestDevice,
  SetDeviceId,
  ResetRadio,
  ResetTxPointer,
  ResetRxPointer,
  Strobe,
  WriteRegister,
  ReadRegister,
  WriteBytes,
  ReadBytes,
  ReadId4,
  ReadId8,
  WriteId4,
  WriteIdBytes,
  WriteFifoPacket,
  WriteTxFifo,
  ReadRxFifo,
  ReadFifoPacket,
};

// What follows the letters, in upper-case hex digits.
enum class FrameArgs {
  None,
  Digit,              // one digit: a device number, a FIFO packet number
  Byte,               // a strobe number
  Address,            // a register address
  AddressWord,        // an address and a 16-bit word
  AddressCount,       // an address and a byte count
  AddressCountBytes,  // an address, a byte count and that many bytes
  Bytes,              // bytes, at least one
  DigitBytes,         // a packet number and `dataBytes` bytes
};

struct FrameKind {
  FrameId id;
  std::string_view letters;  // after '$': "WC", "S0", "F"
  std::string_view command;  // what a log calls it: "WC", "S" for the three resets
  FrameArgs args;
  // Reply: an acknowledge when 0, else '$', that many hex digits and CR; with
  // `digitsPerByte`, two digits per byte counted in the frame.
  size_t replyDigits;
  bool digitsPerByte;
  std::chrono::milliseconds timeout;
  std::string_view runningText;  // for the status bar; "" leaves it alone
  std::string_view words;        // what the frame does, for frames without a register
  int firstDigit = 0;            // Digit and DigitBytes: the numbers the kind takes
  int lastDigit = 15;
  size_t dataBytes = 0;  // DigitBytes: bytes after the digit
};

// The three time-outs of the frame kinds.
inline constexpr std::chrono::milliseconds kFrameTimeoutShort{50};
inline constexpr std::chrono::milliseconds kFrameTimeoutMid{100};
inline constexpr std::chrono::milliseconds kFrameTimeoutLong{1000};

inline constexpr uint8_t kFrameStart = '$';
inline constexpr uint8_t kFrameEnd = 0x0D;
inline constexpr uint8_t kNakCode = 21;

std::span<const FrameKind> FrameKinds();
const FrameKind& KindOf(FrameId id);

// A reply digit, either case; -1 for anything else.
int DigitValue(uint8_t c);
// "0x" and the digits in upper case; nullopt when one is no hex digit.
std::optional<std::string> HexDigitsText(std::string_view digits);

// A frame read back into its kind and arguments. `kind` is set when the letters
// matched a kind even if the arguments did not (`complete` false); the arguments
// read before the first that failed are kept.
struct ParsedFrame {
  const FrameKind* kind = nullptr;
  bool complete = false;
  std::optional<int> number;    // the digit (device, packet) or the strobe byte
  std::optional<int> address;   // register address
  std::optional<int32_t> word;  // the word written
  std::optional<int> count;     // the byte count
  std::string_view data;        // the hex digits of the bytes written
  size_t replyDigits = 0;       // hex digits of the reply the frame asks for; 0: an ack
};
ParsedFrame ParseFrame(std::span<const uint8_t> frame);

enum class ReplyForm { Ack, Nak, Data, None, Bad };
// What a reply is for a frame that asks for `replyDigits` digits (0: an
// acknowledge). `ackCode` is the acknowledge byte expected.
ReplyForm ParseReply(std::span<const uint8_t> reply, size_t replyDigits, int ackCode = 6);

}  // namespace rfreg
