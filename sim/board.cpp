// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/board.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "sim/hex.h"

namespace sim {
namespace {

constexpr char kAck = 6;
constexpr char kNak = 21;
constexpr char kStart = '$';
constexpr char kEnd = '\r';
constexpr int kStrobeCount = 8;
// The 64-byte transfer buffer is moved in quarters of this size: $F1..$F4 write quarters 0..3 and
// $F5..$F8 read them back.
constexpr size_t kQuarter = 16;
// Byte-string access ($WB/$RB) is accepted only at this address, which on the chip reaches the
// selected Page B page.
constexpr uint32_t kByteRegAddr = 0x09;

constexpr std::array<std::string_view, 11> kTwoLetter = {"WS", "WC", "RC", "WB", "RB", "RI",
                                                         "RH", "WI", "WH", "WF", "RF"};

// The checks run in this order: S0 to S2 first, then the two-letter table, then the one-letter
// commands. For example "S3" and "X1" both fall through and give "", which only a "*" fault can
// match.
std::string CommandOfBody(std::string_view body) {
  if (body.size() >= 2 && body[0] == 'S' && body[1] >= '0' && body[1] <= '2')
    return std::string(body.substr(0, 2));
  if (body.size() >= 2) {
    for (auto cmd : kTwoLetter)
      if (body.substr(0, 2) == cmd) return std::string(cmd);
  }
  if (!body.empty() && (body[0] == 'T' || body[0] == 'D' || body[0] == 'F'))
    return std::string(1, body[0]);
  return "";
}

std::vector<uint8_t> ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string DataReply(const std::vector<uint8_t>& bytes) {
  std::string out;
  hex::AppendBytes(out, bytes);
  return out;
}

}  // namespace

std::vector<uint8_t> DefaultId() {
  return {0x54, 0x75, 0xC5, 0x6A, 0x12, 0x34, 0x56, 0x78};
}

std::vector<uint8_t> DefaultRxFifo() {
  std::vector<uint8_t> fifo(Chip::kFifoSize);
  // Fills the FIFO with 0xC0 + i for i = 0..63, so the last byte is 0xFF and none wraps.
  for (size_t i = 0; i < fifo.size(); ++i) fifo[i] = static_cast<uint8_t>(0xC0 + i);
  return fifo;
}

// Main flips get no prefix, so only the index shows. A Page A flip at index 3, bit 4 comes out as
// "flip=PA03:4".
std::string FlipText(const BitFlip& flip) {
  std::string out = "flip=";
  if (flip.space == BitFlip::PageA) out += "PA";
  if (flip.space == BitFlip::PageB) out += "PB";
  hex::AppendNumber(out, static_cast<uint32_t>(flip.index), 2);
  return out + ":" + std::to_string(flip.bit);
}

std::string CommandOf(const std::string& frame) {
  // A frame not starting with '$' names no command, so only "*" faults apply to it.
  if (frame.empty() || frame[0] != kStart) return "";
  return CommandOfBody(std::string_view(frame).substr(1));
}

Board::Board(Options opts)
    : opts_(std::move(opts)),
      chip_(CalFailures{opts_.failFb, opts_.failVc, opts_.failVb, opts_.failVbAtIp},
            opts_.liveStatus, opts_.air),
      buffer_(Chip::kFifoSize, 0),
      faultHits_(opts_.faults.size(), 0) {
  // Copies only as many bytes as both sides have. A shorter option leaves the chip's remaining ID
  // or FIFO bytes at the zero its constructor gave them.
  auto& id = chip_.Id();
  for (size_t i = 0; i < id.size() && i < opts_.id.size(); ++i) id[i] = opts_.id[i];
  auto& rx = chip_.RxFifo();
  for (size_t i = 0; i < rx.size() && i < opts_.rxFifo.size(); ++i) rx[i] = opts_.rxFifo[i];
  chip_.SetFlips(opts_.flips);
}

bool Board::Disconnected() const {
  // Every frame handled counts, NAKed ones included. A value of 0 disconnects before the first
  // frame.
  return opts_.disconnectAfter >= 0 && frames_.size() >= static_cast<size_t>(opts_.disconnectAfter);
}

std::vector<Reply> Board::Feed(const uint8_t* data, size_t n) {
  return Feed(data, n, std::chrono::steady_clock::now());
}

std::vector<Reply> Board::Feed(const uint8_t* data, size_t n, AirTime at) {
  std::vector<Reply> replies;
  // Once disconnected, the rest of `data` is dropped rather than buffered.
  for (size_t i = 0; i < n && !Disconnected(); ++i) {
    pending_.push_back(static_cast<char>(data[i]));
    // A frame closes on CR or when kMaxFrame bytes are pending. A 256-byte run without CR then
    // fails the well-formed check and is answered with NAK.
    if (data[i] != kEnd && pending_.size() < kMaxFrame) continue;
    std::string frame;
    frame.swap(pending_);
    std::vector<Reply> answer = HandleFrame(frame, at);
    std::string note;
    // Collects the bit flips this frame's writes caused, e.g. "(flip=PA03:4 flip=0A:1)". Calling
    // TakeFlipped clears the chip's list so the next frame starts empty.
    for (const BitFlip& f : chip_.TakeFlipped()) note += (note.empty() ? "(" : " ") + FlipText(f);
    if (!note.empty()) note += ")";
    records_.push_back({std::move(frame), answer, std::move(note)});
    for (auto& r : answer) replies.push_back(std::move(r));
  }
  return replies;
}

// Every matching fault's counter advances, even after one has been chosen, so each nth counts all
// its frames. The first fault in list order that fires wins. For example, {cmd "WC", nth 2} fires
// on the second $WC frame only.
const Fault* Board::MatchFault(const std::string& cmd) {
  const Fault* hit = nullptr;
  for (size_t i = 0; i < opts_.faults.size(); ++i) {
    const Fault& f = opts_.faults[i];
    if (f.cmd != "*" && f.cmd != cmd) continue;
    ++faultHits_[i];
    if (!hit && (f.nth == 0 || f.nth == faultHits_[i])) hit = &f;
  }
  return hit;
}

std::vector<Reply> Board::HandleFrame(const std::string& frame, AirTime at) {
  // The frame is logged and the clock advanced before any fault check, so Silent and Nak frames
  // still count toward disconnectAfter and still let the air run on.
  frames_.push_back(frame);
  // Whatever the frame is, the air went on until it came in.
  chip_.Advance(at);
  const Fault* fault = MatchFault(CommandOf(frame));
  if (fault && fault->kind == Fault::Silent) return {};
  if (fault && fault->kind == Fault::Nak) return {Reply{ToBytes("$\x15\r"), 0}};

  std::string payload;
  // The shortest well-formed frame is three bytes, "$T\r".
  const bool wellFormed = frame.size() >= 3 && frame.front() == kStart && frame.back() == kEnd;
  if (wellFormed) payload = Execute(frame.substr(1, frame.size() - 2), at);
  if (payload.empty()) payload = std::string(1, kNak);

  Reply reply{ToBytes(kStart + payload + kEnd), 0};
  if (!fault) return {reply};
  switch (fault->kind) {
    case Fault::Short:
      reply.bytes.resize(1);
      break;
    case Fault::Garbage:
      // Byte 0 is always the '$', so Garbage damages the frame start.
      reply.bytes[0] = '?';
      break;
    case Fault::Late:
      reply.delayMs = fault->ms;
      break;
    case Fault::CrLf:
      reply.bytes.push_back('\n');
      break;
    case Fault::Echo:
      return {Reply{ToBytes(frame), 0}, reply};
    case Fault::Split: {
      // Cuts at size/2. The three-byte ACK reply "$", 6, CR sends 1 byte at once and 2 bytes after
      // `ms`.
      const auto half = reply.bytes.begin() + static_cast<long>(reply.bytes.size() / 2);
      return {Reply{{reply.bytes.begin(), half}, 0}, Reply{{half, reply.bytes.end()}, fault->ms}};
    }
    case Fault::Dup:
      return {reply, Reply{reply.bytes, fault->ms}};
    case Fault::Flood: {
      std::vector<Reply> noise;
      // Bursts go out at 0, kNoiseEveryMs, ... below ms. With ms = 10 that gives 5 bursts of 8
      // bytes, and ms = 0 sends nothing at all.
      for (int at = 0; at < fault->ms; at += kNoiseEveryMs)
        noise.push_back(Reply{std::vector<uint8_t>(kNoiseBurst, kNoiseByte), at});
      return noise;
    }
    default:
      break;
  }
  return {reply};
}

// Carries out one frame body (between '$' and CR). Returns the reply between
// '$' and the closing byte, or "" when the frame is not understood (NAK).
std::string Board::Execute(const std::string& body, AirTime at) {
  const std::string ack(1, kAck);
  const std::string cmd = CommandOfBody(body);
  // Arguments are whatever follows the command letters. An unknown command gives an empty cmd, so
  // args is the whole body and the final return NAKs it.
  const std::string_view args = std::string_view(body).substr(cmd.size());

  if (cmd == "T") return args.empty() ? ack : "";
  if (cmd == "D") return args.size() == 1 && hex::Digit(args[0]) ? ack : "";
  if (cmd == "S0" || cmd == "S1" || cmd == "S2") {
    if (!args.empty()) return "";
    // S0 resets the chip's registers and both pointers. S1 and S2 touch only their pointer.
    if (cmd == "S0") chip_.Reset();
    if (cmd == "S1") chip_.txPointer = 0;
    if (cmd == "S2") chip_.rxPointer = 0;
    return ack;
  }
  if (cmd == "WS") {
    // Exactly two hex digits, naming a strobe index from 0 to 7.
    auto s = args.size() == 2 ? hex::Number(args) : std::nullopt;
    if (!s || *s >= kStrobeCount) return "";
    chip_.Strobe(static_cast<int>(*s), at);
    return ack;
  }
  if (cmd == "WC" || cmd == "RC") {
    // WC carries a 2-digit address and a 4-digit value, e.g. "WC0F0802". RC carries the address
    // only.
    const size_t want = cmd == "WC" ? 6 : 2;
    if (args.size() != want) return "";
    auto addr = hex::Number(args.substr(0, 2));
    if (!addr || *addr >= Chip::kMainCount) return "";
    if (cmd == "RC") {
      std::string out;
      // Read includes status bits the chip adds, so this can differ from what was written.
      hex::AppendNumber(out, chip_.Read(static_cast<int>(*addr)), 4);
      return out;
    }
    auto value = hex::Number(args.substr(2));
    if (!value) return "";
    chip_.Write(static_cast<int>(*addr), static_cast<uint16_t>(*value));
    return ack;
  }
  if (cmd == "WB" || cmd == "RB") {
    if (args.size() < 4) return "";
    auto addr = hex::Number(args.substr(0, 2));
    auto count = hex::Number(args.substr(2, 2));
    // Count is two hex digits. The chip then requires it to equal the selected page's size, e.g.
    // 0x11 = 17 for page 12.
    if (!addr || !count || *addr != kByteRegAddr) return "";
    if (cmd == "RB") {
      if (args.size() != 4) return "";
      auto bytes = chip_.ReadBytes(*count);
      return bytes ? DataReply(*bytes) : "";
    }
    auto bytes = hex::Bytes(args.substr(4));
    // The declared count must match the number of bytes actually sent.
    if (!bytes || bytes->size() != *count) return "";
    return chip_.WriteBytes(*bytes) ? ack : "";
  }
  if (cmd == "RI" || cmd == "RH") {
    if (!args.empty()) return "";
    const auto& id = chip_.Id();
    // RI answers the first four ID bytes, RH all eight.
    const size_t k = cmd == "RI" ? 4 : 8;
    return DataReply(std::vector<uint8_t>(id.begin(), id.begin() + static_cast<long>(k)));
  }
  if (cmd == "WI" || cmd == "WH") {
    auto bytes = hex::Bytes(args);
    if (!bytes) return "";
    const size_t k = bytes->size();
    const bool sizeOk = cmd == "WI" ? k == 4 : (k == 2 || k == 6 || k == 8);
    if (!sizeOk) return "";
    // The bytes sent are the ID's leading (high) bytes; the rest keep their value.
    auto& id = chip_.Id();
    for (size_t i = 0; i < k; ++i) id[i] = (*bytes)[i];
    return ack;
  }
  if (cmd == "F") {
    auto p = args.empty() ? std::nullopt : hex::Digit(args[0]);
    // The digit must be 1 to 8. $F6, for instance, reads buffer bytes 16 to 31, and $F1 with 32
    // hex digits writes bytes 0 to 15.
    if (!p || *p < 1 || *p > 8) return "";
    const auto data = args.substr(1);
    if (*p >= 5) {
      if (!data.empty()) return "";
      const auto first = buffer_.begin() + static_cast<long>((*p - 5) * kQuarter);
      return DataReply(std::vector<uint8_t>(first, first + kQuarter));
    }
    auto bytes = hex::Bytes(data);
    if (!bytes || bytes->size() != kQuarter) return "";
    std::copy(bytes->begin(), bytes->end(),
              buffer_.begin() + static_cast<long>((*p - 1) * kQuarter));
    return ack;
  }
  if (cmd == "WF" || cmd == "RF") {
    if (!args.empty()) return "";
    // The whole FIFO moves at once; the pointer counts the bytes moved since
    // its reset, which $S1 / $S2 bring back to 0.
    if (cmd == "WF") {
      // Copying the whole buffer replaces every TX FIFO byte at once.
      chip_.TxFifo() = buffer_;
      chip_.txPointer += Chip::kFifoSize;
    } else {
      buffer_ = chip_.RxFifo();
      chip_.rxPointer += Chip::kFifoSize;
    }
    return ack;
  }
  return "";
}

}  // namespace sim
