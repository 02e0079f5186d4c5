// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame the protocol can build, sent to the simulated board, is put into words
// by the exchange decoder: the frame table that builds frames also reads them back.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "link/protocol.h"
#include "link/sim_link.h"
#include "ops/exchange_decode.h"
#include "sim/board.h"

namespace rfreg {
namespace {

TEST(FrameTable, DecoderNamesEveryFrameTheProtocolBuilds) {
  sim::Board board;
  SimLink link(board);
  ASSERT_TRUE(link.Open("sim"));
  std::array<uint8_t, BoardProtocol::kByteRegsSize> byteRegs{};
  BoardProtocol p(byteRegs);
  p.SetLink(&link);
  ExchangeDecoder decoder;
  std::vector<Exchange> exchanges;
  std::set<FrameId> kinds;
  p.SetTrace([&](TraceDirection direction, const Bytes& bytes) {
    const ExchangeUpdate u = decoder.Add({}, direction, bytes);
    if (u.added) exchanges.push_back(u.exchange);
    exchanges.back() = u.exchange;
    if (direction == TraceDirection::Sent) kinds.insert(ParseFrame(bytes).kind->id);
  });

  // The results do not matter here (a page the board refuses is a NAK); the words do.
  auto send = [](bool) {};
  send(p.TestDevice());
  for (int n = 0; n <= 15; ++n) send(p.SendDeviceID(n));
  send(p.ResetRadio());
  send(p.ResetTxFifoPointer());
  send(p.ResetRxFifoPointer());
  for (uint8_t s = 0; s <= 7; ++s) send(p.SendStrobe(s));
  for (uint8_t a = 0; a <= 15; ++a) {
    send(p.WriteCtrlReg(a, 0xA5C3));
    send(p.ReadCtrlReg(a));
  }
  send(p.WriteCtrlReg(0x07, 0x0480));  // a byte-string page behind 0x09
  for (uint8_t n : {uint8_t{1}, uint8_t{3}, uint8_t{16}}) {
    send(p.WriteByteReg(0x09, n));
    send(p.ReadByteReg(0x09, n));
  }
  send(p.ReadId4());
  send(p.ReadId8());
  send(p.WriteId4(1, 2, 3, 4));
  for (size_t n : {2u, 6u, 8u}) {
    const std::vector<uint8_t> id(n, 0x5A);
    send(p.WriteIdBytes(id));
  }
  for (int q = 1; q <= 4; ++q) send(p.WriteFifoPacket(q));
  send(p.WriteTxFifo());
  send(p.ReadRxFifo());
  for (int q = 5; q <= 8; ++q) send(p.ReadFifoData(q));

  EXPECT_EQ(kinds.size(), FrameKinds().size());
  ASSERT_FALSE(exchanges.empty());
  for (const Exchange& e : exchanges) {
    const std::string frame(e.frame.begin(), e.frame.end());
    EXPECT_NE(e.action, "unknown frame") << frame;
    EXPECT_FALSE(e.command.empty()) << frame;
    EXPECT_NE(e.kind, ReplyKind::Bad) << frame;
    EXPECT_NE(e.kind, ReplyKind::Timeout) << frame;
    EXPECT_NE(e.kind, ReplyKind::Discarded) << frame;
  }
}

}  // namespace
}  // namespace rfreg
