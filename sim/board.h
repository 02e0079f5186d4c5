// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/chip.h"

namespace sim {

// A fault injected into the board's answer to matching frames.
struct Fault {
  // Silent: no reply, frame not carried out. Nak: '$', 21, CR, frame not
  // carried out. Short: only '$'. Garbage: the reply with its first byte
  // replaced by '?'. Late: the right reply, `ms` after the frame. CrLf: the reply
  // ends with CR LF. Echo: the frame comes back before the reply. Split: the
  // reply's first half at once, the rest `ms` after the frame. Flood: instead of
  // the reply, noise for `ms` (kNoiseBurst bytes every kNoiseEveryMs). Dup: the
  // reply, and a copy of it `ms` after the frame. All but Silent and Nak damage
  // only the reply: the frame is carried out.
  enum Kind { Silent, Nak, Short, Garbage, Late, CrLf, Echo, Split, Flood, Dup } kind = Silent;
  std::string cmd = "*";  // command letters ("WC", "T", "S0", "F", ...) or "*"
  int nth = 0;            // 0 = every matching frame, else only the nth (1-based)
  int ms = 0;
};

// Flood noise: 4 bytes a millisecond, a little below the 5.76 of 57600 baud, so a
// paced line keeps up and a flood lasts as long as it says. No byte of it is '$'.
constexpr int kNoiseEveryMs = 2;
constexpr size_t kNoiseBurst = 8;
constexpr uint8_t kNoiseByte = 0x55;

// The default RX FIFO: 0xC0, 0xC1, ... 0xFF, easy to tell from TX data.
[[nodiscard]] std::vector<uint8_t> DefaultRxFifo();
// The default ID code 54 75 C5 6A 12 34 56 78 (a function: gcc 12 warns falsely on
// an initializer-list member default here).
[[nodiscard]] std::vector<uint8_t> DefaultId();

struct Options {
  // Chip ID code, index 0 = first byte on the wire (the high byte).
  std::vector<uint8_t> id = DefaultId();
  std::vector<uint8_t> rxFifo = DefaultRxFifo();  // 64 bytes
  bool failFb = false, failVc = false, failVb = false;
  int failVbAtIp = -1;  // --cal-fail vb@N: the VCO bank fails only at integer part N
  std::vector<Fault> faults = {};
  int disconnectAfter = -1;         // close after N frames (-1 never)
  bool liveStatus = false;          // measured status fields move (see Chip)
  std::vector<BitFlip> flips = {};  // --fault flip=REG:BIT
  AirOptions air = {};              // --air NAME and how this board hears it
};

// Bytes the board sends, `delayMs` after the frame that caused them (never before
// the bytes of an earlier reply). One frame may cause several.
struct Reply {
  std::vector<uint8_t> bytes;
  int delayMs = 0;
};

// One frame as the board took it and everything it sent back for it, for tests
// that hold what the host reports against what the board really did.
struct FrameRecord {
  std::string frame;
  std::vector<Reply> replies;
  std::string note;  // the bits the frame's write flipped, as FlipText gives them
};

// The evaluation board: turns command frames into chip accesses and replies.
class Board {
 public:
  static constexpr size_t kMaxFrame = 256;  // longer input without CR is dropped as one bad frame

  explicit Board(Options opts = {});

  // Feed bytes received from the PC (any split: partial frames are buffered
  // until CR). Returns the replies of the completed frames, in order. A frame is
  // carried out at `at`, the time its last byte came in (the chip's radio runs on it).
  [[nodiscard]] std::vector<Reply> Feed(const uint8_t* data, size_t n, AirTime at);
  // The same, now.
  [[nodiscard]] std::vector<Reply> Feed(const uint8_t* data, size_t n);
  [[nodiscard]] bool Disconnected() const;

  [[nodiscard]] uint16_t Main(int addr) const { return chip_.Main(addr); }
  [[nodiscard]] uint16_t PageA(int page) const { return chip_.PageA(page); }
  [[nodiscard]] uint16_t PageB(int page) const { return chip_.PageB(page); }
  [[nodiscard]] std::vector<uint8_t> BytePage(int page) const { return chip_.BytePage(page); }
  [[nodiscard]] std::vector<uint8_t> Id() const { return chip_.Id(); }
  [[nodiscard]] const std::vector<uint8_t>& TxFifo() const { return chip_.TxFifo(); }
  [[nodiscard]] const std::vector<uint8_t>& RxFifo() const { return chip_.RxFifo(); }
  [[nodiscard]] int TxFifoPointer() const { return chip_.txPointer; }
  [[nodiscard]] int RxFifoPointer() const { return chip_.rxPointer; }
  [[nodiscard]] int StrobeState() const { return chip_.State(); }
  [[nodiscard]] RadioSetup Radio() const { return chip_.Setup(); }
  [[nodiscard]] const std::vector<uint8_t>& Buffer() const { return buffer_; }
  [[nodiscard]] std::vector<std::string> FramesReceived() const { return frames_; }
  [[nodiscard]] size_t FrameCount() const { return frames_.size(); }
  [[nodiscard]] const std::vector<FrameRecord>& Records() const { return records_; }
  // The most recent complete frame; only valid when FrameCount() > 0.
  [[nodiscard]] const std::string& LastFrame() const { return frames_.back(); }

 private:
  // The answer to one frame, before faults; empty means NAK.
  [[nodiscard]] std::string Execute(const std::string& body, AirTime at);
  [[nodiscard]] std::vector<Reply> HandleFrame(const std::string& frame, AirTime at);
  [[nodiscard]] const Fault* MatchFault(const std::string& cmd);

  Options opts_;
  Chip chip_;
  std::vector<uint8_t> buffer_;  // the board's 64-byte FIFO transfer buffer
  std::vector<int> faultHits_;   // matching frames seen, per fault
  std::string pending_;
  std::vector<std::string> frames_;
  std::vector<FrameRecord> records_;
};

// A flip as --fault names it: "flip=PA03:4" ("0A", "PA03", "PB14", as rfreg lists them).
[[nodiscard]] std::string FlipText(const BitFlip& flip);

// The command letters of a frame as --fault names them ("WC",
// "S0", "F", ...), or "" when the frame names no known command.
[[nodiscard]] std::string CommandOf(const std::string& frame);

}  // namespace sim
