// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/frame_kinds.h"

#include <array>

namespace rfreg {
namespace {

// Each row of kKinds takes one of these three time-outs, 50, 100 or 1000 ms, through these short
// names.
constexpr auto kShort = kFrameTimeoutShort;
constexpr auto kMid = kFrameTimeoutMid;
constexpr auto kLong = kFrameTimeoutLong;

// Kinds that share letters (F) are told apart by their digit's range; a kind without
// arguments must match its letters exactly.
constexpr std::array kKinds{
    FrameKind{FrameId::TestDevice, "T", "T", FrameArgs::None, 0, false, kShort, "",
              "test device"},
    FrameKind{FrameId::SetDeviceId, "D", "D", FrameArgs::Digit, 0, false, kShort,
              "Set Device ID..", "set device ID"},
    FrameKind{FrameId::ResetRadio, "S0", "S", FrameArgs::None, 0, false, kShort, "Reset Radio...",
              "reset radio"},
    FrameKind{FrameId::ResetTxPointer, "S1", "S", FrameArgs::None, 0, false, kShort,
              "Reset FIFO TX Pointer...", "reset TX FIFO pointer"},
    FrameKind{FrameId::ResetRxPointer, "S2", "S", FrameArgs::None, 0, false, kShort,
              "Reset FIFO RX Pointer...", "reset RX FIFO pointer"},
    FrameKind{FrameId::Strobe, "WS", "WS", FrameArgs::Byte, 0, false, kShort, "Reset Radio...",
              "strobe"},
    FrameKind{FrameId::WriteRegister, "WC", "WC", FrameArgs::AddressWord, 0, false, kShort,
              "Write Control Register...", "write"},
    FrameKind{FrameId::ReadRegister, "RC", "RC", FrameArgs::Address, 4, false, kShort,
              "Read Control Register..", "read"},
    FrameKind{FrameId::WriteBytes, "WB", "WB", FrameArgs::AddressCountBytes, 0, false, kShort,
              "Write Bytes Register...", "write"},
    FrameKind{FrameId::ReadBytes, "RB", "RB", FrameArgs::AddressCount, 0, true, kShort,
              "Read Control Register..", "read"},
    FrameKind{FrameId::ReadId4, "RI", "RI", FrameArgs::None, 8, false, kShort, "Read ID...",
              "read ID (4 bytes)"},
    FrameKind{FrameId::ReadId8, "RH", "RH", FrameArgs::None, 16, false, kShort, "Read ID...",
              "read ID (8 bytes)"},
    FrameKind{FrameId::WriteId4, "WI", "WI", FrameArgs::Bytes, 0, false, kMid, "Write ID...",
              "write ID"},
    FrameKind{FrameId::WriteIdBytes, "WH", "WH", FrameArgs::Bytes, 0, false, kMid, "Write ID...",
              "write ID"},
    FrameKind{FrameId::WriteFifoPacket, "F", "F", FrameArgs::DigitBytes, 0, false, kShort,
              "Write TX FIFO...", "write FIFO packet", 1, 4, 16},
    FrameKind{FrameId::WriteTxFifo, "WF", "WF", FrameArgs::None, 0, false, kLong,
              "Write TX FIFO...", "write TX FIFO"},
    FrameKind{FrameId::ReadRxFifo, "RF", "RF", FrameArgs::None, 0, false, kLong,
              "Read RX FIFO ...", "read RX FIFO"},
    FrameKind{FrameId::ReadFifoPacket, "F", "F", FrameArgs::Digit, 32, false, kMid, "",
              "read FIFO packet", 5, 8},
};

// The value of `count` hex digits at `pos`; nullopt when the text has not that many.
std::optional<int32_t> Digits(std::string_view text, size_t pos, size_t count) {
  // Running past the end gives nullopt before any character is read: Digits("A1", 0, 2) is 0xA1 =
  // 161, but Digits("A1", 1, 2) is nullopt. Callers ask for at most four digits, so the value
  // stays below 65536.
  if (pos + count > text.size()) return std::nullopt;
  int32_t v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const int d = DigitValue(static_cast<uint8_t>(text[i]));
    if (d < 0) return std::nullopt;
    // Each digit moves the value one hex place: "1F" gives 1 * 16 + 15 = 31.
    v = v * 16 + d;
  }
  return v;
}

// An empty text passes. Callers that need at least one digit check the size themselves.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (DigitValue(static_cast<uint8_t>(c)) < 0) return false;
  }
  return true;
}

// Reads the arguments of `kind` from `rest` into `out`; true when they are all there
// and nothing follows.
bool ParseArgs(const FrameKind& kind, std::string_view rest, ParsedFrame& out) {
  // The digit range is what tells the two F kinds apart. In "$F5\r", WriteFifoPacket (1 to 4)
  // refuses the 5, and ReadFifoPacket (5 to 8) takes it.
  auto digit = [&]() -> bool {
    const auto d = Digits(rest, 0, 1);
    if (!d || *d < kind.firstDigit || *d > kind.lastDigit) return false;
    out.number = *d;
    return true;
  };
  switch (kind.args) {
    case FrameArgs::None:
      return rest.empty();
    case FrameArgs::Digit:
      return rest.size() == 1 && digit();
    case FrameArgs::Byte:
      // A strobe takes exactly two digits: "WS3A" gives number 0x3A = 58.
      if (rest.size() != 2) return false;
      out.number = Digits(rest, 0, 2);
      return out.number.has_value();
    case FrameArgs::DigitBytes:
      // For WriteFifoPacket, 16 data bytes means exactly 32 digits after the packet digit.
      if (!digit()) return false;
      out.data = rest.substr(1);
      return out.data.size() == 2 * kind.dataBytes && AllDigits(out.data);
    case FrameArgs::Bytes:
      out.data = rest;
      // Bytes need at least one whole byte, so the digit count must be even and above zero.
      return !rest.empty() && rest.size() % 2 == 0 && AllDigits(rest);
    case FrameArgs::Address:
    case FrameArgs::AddressWord:
    case FrameArgs::AddressCount:
    case FrameArgs::AddressCountBytes:
      // The four address kinds leave the switch and share the parsing below, each stopping at its
      // own length.
      break;
  }
  out.address = Digits(rest, 0, 2);
  if (!out.address) return false;
  if (kind.args == FrameArgs::Address) return rest.size() == 2;
  if (kind.args == FrameArgs::AddressWord) {
    // Two address digits and four word digits: "WC051234" gives address 5 and word 0x1234.
    if (rest.size() != 6) return false;
    out.word = Digits(rest, 2, 4);
    return out.word.has_value();
  }
  out.count = Digits(rest, 2, 2);
  if (!out.count) return false;
  if (kind.args == FrameArgs::AddressCount) return rest.size() == 4;
  out.data = rest.substr(4);
  // The data must be exactly two digits per counted byte: "WB0502ABCD" gives address 5, count 2
  // and data "ABCD". A count of 0 passes with no data.
  return out.data.size() == 2 * static_cast<size_t>(*out.count) && AllDigits(out.data);
}

}  // namespace

std::span<const FrameKind> FrameKinds() {
  return kKinds;
}

// The table is indexed by the enum's value, so its rows must stay in FrameId's order. A moved row
// would make this return another kind.
const FrameKind& KindOf(FrameId id) {
  return kKinds[static_cast<size_t>(id)];
}

int DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "ab" gives "0xAB". Empty digits give just "0x".
std::optional<std::string> HexDigitsText(std::string_view digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (char c : digits) {
    const int d = DigitValue(static_cast<uint8_t>(c));
    if (d < 0) return std::nullopt;
    text += kHex[d];
  }
  return text;
}

ParsedFrame ParseFrame(std::span<const uint8_t> frame) {
  ParsedFrame first;
  // Frames that are too short, or that lack '$' at the front or CR at the end, come back with no
  // kind.
  if (frame.size() < 3 || frame.front() != kFrameStart || frame.back() != kFrameEnd) return first;
  const std::string_view body(reinterpret_cast<const char*>(frame.data()) + 1, frame.size() - 2);
  // Rows are tried in table order, and the first that parses completely wins.
  for (const FrameKind& kind : kKinds) {
    if (!body.starts_with(kind.letters)) continue;
    // Because letters match as a prefix, this keeps a kind without arguments from becoming the
    // partial match of a longer body. "$S0X\r" gets no kind at all.
    if (kind.args == FrameArgs::None && body != kind.letters) continue;
    ParsedFrame parsed;
    parsed.kind = &kind;
    parsed.complete = ParseArgs(kind, body.substr(kind.letters.size()), parsed);
    if (parsed.complete) {
      // Only ReadBytes counts digits per byte, and its complete parse always has a count: "RB0504"
      // asks for 8 digits.
      parsed.replyDigits = kind.digitsPerByte ? 2 * static_cast<size_t>(*parsed.count)
                                              : kind.replyDigits;
      return parsed;
    }
    // A frame that parses nowhere is reported as the first row whose letters matched, with the
    // arguments read before the failure.
    if (first.kind == nullptr) first = parsed;
  }
  return first;
}

ReplyForm ParseReply(std::span<const uint8_t> reply, size_t replyDigits, int ackCode) {
  if (reply.empty()) return ReplyForm::None;
  const bool started = reply[0] == kFrameStart;
  if (replyDigits == 0) {
    // An acknowledge is exactly three bytes: '$', the ack code, and one more byte.
    if (reply.size() == 3 && started && reply[1] == ackCode) return ReplyForm::Ack;
  } else if (reply.size() == replyDigits + 2 && started && reply.back() == kFrameEnd) {
    // A data reply is '$', exactly replyDigits hex digits and CR. Four digits means six bytes.
    const std::string_view digits(reinterpret_cast<const char*>(reply.data()) + 1, replyDigits);
    if (AllDigits(digits)) return ReplyForm::Data;
  }
  // This is tested after the expected forms, so any reply of two or more bytes that starts with
  // '$' and the NAK code 21 counts as Nak rather than Bad.
  if (reply.size() >= 2 && started && reply[1] == kNakCode) return ReplyForm::Nak;
  return ReplyForm::Bad;
}

}  // namespace rfreg
