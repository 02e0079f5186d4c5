// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/air.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

namespace sim {

// LocalAir and each member hold the Hub by shared_ptr, so the queues outlive LocalAir while any
// member remains; the mutex guards next and queues.
struct LocalAir::Hub {
  std::mutex mutex;
  // Ids only increase, so a member that leaves never has its id handed out again.
  uint64_t next = 1;
  std::map<uint64_t, std::vector<AirPacket>> queues;  // per member: what it has not taken
};

namespace {

class LocalMember : public AirLink {
 public:
  LocalMember(std::shared_ptr<LocalAir::Hub> hub, uint64_t id) : hub_(std::move(hub)), id_(id) {}
  // Erasing its own queue stops other members from filling it once this member is gone.
  ~LocalMember() override {
    std::lock_guard lock(hub_->mutex);
    hub_->queues.erase(id_);
  }

  // Copies the packet into every other member's queue, and overwrites sender with this member's id
  // whatever the caller put there.
  void Send(const AirPacket& packet) override {
    std::lock_guard lock(hub_->mutex);
    for (auto& [member, queue] : hub_->queues) {
      if (member == id_) continue;
      queue.push_back(packet);
      queue.back().sender = id_;
    }
  }

  std::vector<AirPacket> Take() override {
    std::lock_guard lock(hub_->mutex);
    // Returns the queue and leaves an empty one behind, so each packet is taken once, in the order
    // it was sent.
    return std::exchange(hub_->queues[id_], {});
  }

 private:
  std::shared_ptr<LocalAir::Hub> hub_;
  uint64_t id_;
};

// A datagram: the tag, then the fields in a fixed order, in this machine's byte order
// (both ends run here).
constexpr char kTag[4] = {'R', 'F', 'A', '1'};
// One count byte comes before id and payload, so each holds at most 255 bytes on the datagram.
constexpr size_t kMaxBytes = 255;

template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  out.insert(out.end(), raw, raw + sizeof(T));
}

void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  // The count and the copied bytes both use the same min, so the count always matches what
  // follows.
  out.push_back(static_cast<uint8_t>(std::min(bytes.size(), kMaxBytes)));
  out.insert(out.end(), bytes.begin(),
             bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kMaxBytes)));
}

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& v) {
    // at_ never passes the buffer's size, so this subtraction cannot wrap around.
    if (bytes_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetBytes(std::vector<uint8_t>& v) {
    uint8_t n = 0;
    // After the count byte, it fails if fewer than n bytes remain.
    if (!Get(n) || bytes_.size() - at_ < n) return false;
    v.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
             bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return true;
  }
  // Lets the decoder reject trailing bytes after the last field.
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

}  // namespace

LocalAir::LocalAir() : hub_(std::make_shared<Hub>()) {}

std::shared_ptr<AirLink> LocalAir::Join() {
  std::lock_guard lock(hub_->mutex);
  const uint64_t id = hub_->next++;
  // operator[] creates the empty queue now, so packets sent between Join and the first Take reach
  // the new member.
  hub_->queues[id];
  return std::make_shared<LocalMember>(hub_, id);
}

std::vector<uint8_t> EncodePacket(const AirPacket& p) {
  // Layout is the tag, sender, start, end, rfHz, bitRate, counted id, length as int32, crc and fec
  // as one byte each, then the counted payload.
  std::vector<uint8_t> out(std::begin(kTag), std::end(kTag));
  Put(out, p.sender);
  Put(out, p.start.time_since_epoch().count());
  Put(out, p.end.time_since_epoch().count());
  Put(out, p.setup.rfHz);
  Put(out, p.setup.bitRate);
  PutBytes(out, p.setup.id);
  Put(out, static_cast<int32_t>(p.setup.length));
  Put(out, static_cast<uint8_t>(p.setup.crc));
  Put(out, static_cast<uint8_t>(p.setup.fec));
  PutBytes(out, p.payload);
  return out;
}

std::optional<AirPacket> DecodePacket(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < sizeof kTag || std::memcmp(bytes.data(), kTag, sizeof kTag) != 0) return {};
  // The Reader runs over a copy that follows the tag.
  const std::vector<uint8_t> body(bytes.begin() + sizeof kTag, bytes.end());
  Reader in(body);
  AirPacket p;
  AirTime::rep start = 0, end = 0;
  int32_t length = 0;
  uint8_t crc = 0, fec = 0;
  // Fields are read in exactly the order EncodePacket writes them; any short read or leftover byte
  // rejects the datagram.
  if (!in.Get(p.sender) || !in.Get(start) || !in.Get(end) || !in.Get(p.setup.rfHz) ||
      !in.Get(p.setup.bitRate) || !in.GetBytes(p.setup.id) || !in.Get(length) || !in.Get(crc) ||
      !in.Get(fec) || !in.GetBytes(p.payload) || !in.AtEnd()) {
    return {};
  }
  // Rejects non-finite frequency or bit rate, end before start, and a length that disagrees with
  // the payload's size.
  if (!std::isfinite(p.setup.rfHz) || !std::isfinite(p.setup.bitRate) || end < start ||
      length < 0 || static_cast<size_t>(length) != p.payload.size()) {
    return {};
  }
  p.start = AirTime(AirTime::duration(start));
  p.end = AirTime(AirTime::duration(end));
  p.setup.length = length;
  p.setup.crc = crc != 0;
  p.setup.fec = fec != 0;
  return p;
}

int RssiReading(double dbm) {
  // Two steps per dB, offset so that -135 dBm reads 0. For example, -90 dBm gives 2*45 = 90, -140
  // dBm gives -10 and is clamped to 0, and -5 dBm gives 260 and is clamped to 255.
  const double reading = std::round(2 * (dbm + 135));
  return static_cast<int>(std::clamp(reading, 0.0, 255.0));
}

}  // namespace sim
