// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated air: a medium that carries the packets of simulated boards to each
// other. A board joins it through an AirLink; what the packet says about the radio
// settings of its sender lets each receiver decide whether it could hear it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// steady_clock is CLOCK_MONOTONIC on Linux: boards in different processes on one
// machine read the same time.
using AirTime = std::chrono::steady_clock::time_point;

// What a receiver must be set up alike to hear a packet.
struct RadioSetup {
  double rfHz = 0;               // channel frequency from the synthesizer registers
  double bitRate = 0;            // bits a second
  std::vector<uint8_t> id = {};  // the ID code as sent (its IDL length), first byte first
  int length = 0;                // payload bytes: FEP + 1
  bool crc = false;              // CRCS
  bool fec = false;              // FECS
};

struct AirPacket {
  uint64_t sender = 0;  // the sending board; a board never hears itself
  RadioSetup setup = {};
  std::vector<uint8_t> payload = {};
  AirTime start{};  // first bit on the air
  AirTime end{};    // last bit on the air
};

// One board's place on the air.
class AirLink {
 public:
  virtual ~AirLink() = default;
  // Puts a packet on the air for every other board.
  virtual void Send(const AirPacket& packet) = 0;
  // Packets the others sent since the last call, in the order they were sent.
  [[nodiscard]] virtual std::vector<AirPacket> Take() = 0;
};

// An air inside one process: the boards of a test, or of a program that simulates two.
class LocalAir {
 public:
  LocalAir();
  // A new place on this air.
  [[nodiscard]] std::shared_ptr<AirLink> Join();

  // What the places share: each one's packets not yet taken.
  struct Hub;

 private:
  std::shared_ptr<Hub> hub_;
};

// The air named `name` shared by every rfreg-sim of this user on this machine: a folder
// of datagram sockets, one a board, that only the user may enter. Nothing when the name
// is not one (letters, digits, '.', '_', '-', at most 64, not starting with '.') or the
// folder cannot be used; `error` says why.
[[nodiscard]] std::shared_ptr<AirLink> JoinNamedAir(const std::string& name, std::string& error);

// The packet as a datagram between processes, and back; nothing for a datagram that
// is not a whole packet.
[[nodiscard]] std::vector<uint8_t> EncodePacket(const AirPacket& packet);
[[nodiscard]] std::optional<AirPacket> DecodePacket(const std::vector<uint8_t>& bytes);

// How a receiver hears the air: losses, bit errors, the level, and the seed that makes
// a run repeat itself. The receiver's options decide.
struct AirOptions {
  std::shared_ptr<AirLink> link = {};  // none: the board is on no air
  double loss = 0;                     // chance that a packet is lost, 0..1
  double ber = 0;                      // chance that a payload or CRC bit arrives flipped, 0..1
  double rssiDbm = -90;                // received level
  uint32_t seed = 1;
};

// The RSSI reading (ADC[7:0] of 0x0C) of a level: two steps a dB, -135 dBm reading 0.
[[nodiscard]] int RssiReading(double dbm);

}  // namespace sim
