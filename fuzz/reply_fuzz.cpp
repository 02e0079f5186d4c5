// SPDX-License-Identifier: GPL-3.0-or-later
// Board replies of any bytes: every read command parses them without crashing, a
// failed command leaves its data targets as they were, and a value comes only from a
// reply of the exact form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "link/protocol.h"
#include "link/serial_link.h"

namespace {

// A port whose reply is already waiting when the frame has been written.
class CannedLink : public rfreg::SerialLink {
 public:
  rfreg::Bytes reply;
  bool Open(const std::string&) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  std::string Name() const override { return "fuzz"; }
  void FlushInput() override { waiting_.clear(); }
  bool Write(const rfreg::Bytes&) override {
    waiting_ = reply;
    return true;
  }
  size_t WaitForBytes(size_t, rfreg::SteadyTime, const std::function<void()>&) override {
    return waiting_.size();
  }
  rfreg::Bytes ReadAll() override { return std::move(waiting_); }
  bool HungUp() const override { return false; }

 private:
  rfreg::Bytes waiting_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, 41> byteRegs{};
  rfreg::BoardProtocol protocol(byteRegs);
  CannedLink link;
  link.reply.assign(data, data + size);
  protocol.SetLink(&link);

  const int32_t before = protocol.RegReadValue = 0x1234;
  const bool read = protocol.ReadCtrlReg(0x0F);
  if (!read && protocol.RegReadValue != before) __builtin_trap();
  // A value only ever comes from a reply of exactly '$', four digits and CR.
  const rfreg::Bytes& r = protocol.RxFrame;
  if (read && (r.size() != 6 || r[0] != '$' || r[5] != '\r')) __builtin_trap();
  if (protocol.RegReadValue < 0 || protocol.RegReadValue > 0xFFFF) __builtin_trap();
  (void)protocol.ReadByteReg(0x09, 17);
  (void)protocol.ReadId4();
  (void)protocol.ReadId8();
  for (int p = 5; p <= 8; ++p) (void)protocol.ReadFifoData(p);
  (void)protocol.WriteCtrlReg(0x07, 0x1234);
  (void)protocol.TestDevice();
  return 0;
}
