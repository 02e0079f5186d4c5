// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

// Fixture that gives the simulated board a fixed eight-byte ID and fills the ID boxes with other
// bytes, so a read can be told from a write.
class IdCodeTest : public OpsTest {
 protected:
  static sim::Options BoardId() {
    sim::Options o;
    o.id = {0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    return o;
  }
  void FillBoxes() {
    // The expected frames carry these boxes from box 7 down: $WI12345678 is boxes 7 to 4, and $WH
    // continues with boxes 3 downward.
    const char* bytes[8] = {"F0", "DE", "BC", "9A", "78", "56", "34", "12"};  // box 0..7
    for (int i = 0; i < 8; ++i) SetText("Text_IDcode_" + std::to_string(i), bytes[i]);
  }
};

struct IdCase {
  // Cases run from 0 to 3, for 2, 4, 6 and 8 ID bytes; length 1 sends only the four-byte $WI
  // frame.
  int length;  // IDL index
  std::vector<std::string> writeFrames;
  std::vector<std::string> readFrames;
  // The board's own ID, only as many bytes as the length reads, in hex without leading zeros.
  std::string readLog;
};

TEST_F(IdCodeTest, EveryLengthWritesAndReadsItsFrames) {
  const std::vector<IdCase> cases = {
      {0, {"$WH1234", "$WI12345678"}, {"$RI", "$RH"}, "0x1, 0x2"},
      {1, {"$WI12345678"}, {"$RI"}, "0x1, 0x2, 0xA, 0xB"},
      {2, {"$WH123456789ABC", "$WI12345678"}, {"$RH", "$RI"}, "0x1, 0x2, 0xA, 0xB, 0xC, 0xD"},
      {3,
       {"$WH123456789ABCDEF0", "$WI12345678"},
       {"$RH", "$RI"},
       "0x1, 0x2, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF"},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE("L = " + std::to_string(c.length));
    // Each case connects anew, so frames and log hold only this case's exchanges.
    Connect(BoardId());
    FillBoxes();
    SetOption("Combo_Code_2", c.length);

    ops.WriteId();
    EXPECT_EQ(Frames(), Cr(c.writeFrames));
    EXPECT_EQ(panel.Status(), "Write Control Register Completed");
    EXPECT_EQ(panel.Log(), " > Write ID...\r\n ... Ok\r\n");

    // Read back the board's own ID, not what was just written.
    Connect(BoardId());
    ops.ReadId();
    EXPECT_EQ(Frames(), Cr(c.readFrames));
    EXPECT_EQ(panel.Status(), "Read ID Completed");
    EXPECT_EQ(panel.Log(), " > Read ID...\r\n\r\n" + c.readLog + "\r\n ... Ok\r\n");
    EXPECT_EQ(panel.Get("Text_IDcode_7").text, "12");  // the boxes keep their bytes
  }
}

TEST_F(IdCodeTest, FirstFailureStopsAndReports) {
  Connect({.faults = {{sim::Fault::Nak, "WH"}}});
  SetOption("Combo_Code_2", 3);
  ops.WriteId();
  EXPECT_EQ(Frames().size(), 1u);  // $WI is not sent
  EXPECT_EQ(panel.Status(), "Write ID Fail");
  EXPECT_EQ(panel.Log(), "");

  Connect({.faults = {{sim::Fault::Nak, "WI"}}});
  ops.WriteId();
  // $WH goes through, then $WI is refused, so two frames.
  EXPECT_EQ(Frames().size(), 2u);
  EXPECT_EQ(panel.Status(), "Write ID Fail");

  // A garbled reply to the first read ends the read there, logging nothing.
  Connect({.faults = {{sim::Fault::Garbage, "RH"}}});
  ops.ReadId();
  EXPECT_EQ(Frames(), Cr({"$RH"}));
  EXPECT_EQ(panel.Status(), "Read ID Fail");
  EXPECT_EQ(panel.Log(), "");
}

}  // namespace
}  // namespace rfreg::testing
