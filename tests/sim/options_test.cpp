// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/options.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(SimOptions, ParseFault) {
  struct Case {
    std::string text;
    bool ok;
    Fault::Kind kind;
    std::string cmd;
    int nth, ms;
  };
  // The form is KIND[=MS]:CMD[:NTH]. Late, split, flood and dup need =MS, and echo refuses one; MS
  // may be 0 but not negative. NTH must be a positive whole number, and leaving it out gives 0.
  // CMD must be an upper-case command name or "*".
  const std::vector<Case> cases = {
      {"silent:WC", true, Fault::Silent, "WC", 0, 0},
      {"nak:RC:3", true, Fault::Nak, "RC", 3, 0},
      {"short:*", true, Fault::Short, "*", 0, 0},
      {"garbage:F:2", true, Fault::Garbage, "F", 2, 0},
      {"late=250:S0", true, Fault::Late, "S0", 0, 250},
      {"late=0:T:1", true, Fault::Late, "T", 1, 0},
      {"crlf:RC", true, Fault::CrLf, "RC", 0, 0},
      {"echo:WC:2", true, Fault::Echo, "WC", 2, 0},
      {"split=20:RC", true, Fault::Split, "RC", 0, 20},
      {"flood=300:*", true, Fault::Flood, "*", 0, 300},
      {"dup=2:F:3", true, Fault::Dup, "F", 3, 2},
      {"dup:F", false, {}, "", 0, 0},
      {"split:RC", false, {}, "", 0, 0},
      {"echo=5:RC", false, {}, "", 0, 0},
      {"flood=-1:RC", false, {}, "", 0, 0},
      {"silent", false, {}, "", 0, 0},
      {"loud:WC", false, {}, "", 0, 0},
      {"late:WC", false, {}, "", 0, 0},
      {"late=x:WC", false, {}, "", 0, 0},
      {"nak:XY", false, {}, "", 0, 0},
      {"nak:wc", false, {}, "", 0, 0},
      {"nak:WC:0", false, {}, "", 0, 0},
      {"nak:WC:two", false, {}, "", 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto f = ParseFault(c.text, error);
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    if (!f) {
      // A refusal's error must contain the refused text itself.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(f->kind, c.kind) << c.text;
    EXPECT_EQ(f->cmd, c.cmd) << c.text;
    EXPECT_EQ(f->nth, c.nth) << c.text;
    EXPECT_EQ(f->ms, c.ms) << c.text;
  }
}

TEST(SimOptions, ParseCalFail) {
  Options opts;
  std::string error;
  // A comma list sets each named flag; vc stays false.
  EXPECT_TRUE(ParseCalFail("fb,vb", opts, error));
  EXPECT_TRUE(opts.failFb);
  EXPECT_FALSE(opts.failVc);
  EXPECT_TRUE(opts.failVb);
  // -1 is kept when vb is given without @IP.
  EXPECT_EQ(opts.failVbAtIp, -1);
  // vb@39 sets the IP to 39; vb@ with no number is refused.
  EXPECT_TRUE(ParseCalFail("vb@39", opts, error));
  EXPECT_EQ(opts.failVbAtIp, 39);
  EXPECT_FALSE(ParseCalFail("vb@", opts, error));
  // One bad item refuses the whole list, and the error names that item and the accepted forms.
  EXPECT_FALSE(ParseCalFail("vc,rssi", opts, error));
  EXPECT_EQ(error, "bad calibration 'rssi' (fb, vc, vb, vb@IP)");
}

TEST(SimOptions, ParseId) {
  std::string error;
  // Hex digits are accepted in either case, each pair making one byte.
  EXPECT_EQ(ParseId("0102a0B0C0D0E0FF", error),
            (std::vector<uint8_t>{0x01, 0x02, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xFF}));
  // Fewer than eight bytes are padded with zeros up to eight.
  EXPECT_EQ(ParseId("1234", error), (std::vector<uint8_t>{0x12, 0x34, 0, 0, 0, 0, 0, 0}));
  // Empty text, an odd digit count, a non-hex digit and more than eight bytes are each refused.
  for (const char* bad : {"", "123", "12G4", "0102030405060708AA"})
    EXPECT_FALSE(ParseId(bad, error).has_value()) << bad;
}

TEST(SimOptions, ParseFifoText) {
  std::string error;
  // One byte per line, with an optional 0x prefix, surrounding spaces and CRLF endings allowed;
  // the blank line is skipped, so five lines give four bytes.
  auto bytes = ParseFifoText("3C\r\n0x3c\n\n  a5 \nff", error);
  ASSERT_TRUE(bytes.has_value()) << error;
  // The result is padded with zeros to 64 bytes, the FIFO size.
  ASSERT_EQ(bytes->size(), 64u);
  EXPECT_EQ((std::vector<uint8_t>(bytes->begin(), bytes->begin() + 5)),
            (std::vector<uint8_t>{0x3C, 0x3C, 0xA5, 0xFF, 0x00}));

  EXPECT_FALSE(ParseFifoText("12\n1F0\n", error).has_value());
  EXPECT_EQ(error, "line 2: not a hex byte");
  std::string tooMany;
  // Sixty-five lines are one byte more than the 64-byte FIFO holds.
  for (int i = 0; i < 65; ++i) tooMany += "00\n";
  EXPECT_FALSE(ParseFifoText(tooMany, error).has_value());
  EXPECT_EQ(error, "more than 64 bytes");
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(SimOptions, ParseFlip) {
  struct Case {
    std::string text;
    bool ok;
    BitFlip::Space space;
    int index, bit;
  };
  // Main indexes are hex 00..0F except 08 and 09, the page windows; Page A stops at 0F and Page B
  // at 0x14 (20). Sixteen-bit registers take bits 0..15, while a byte page takes bits up to eight
  // times its size minus one: 135 for 17-byte page 12, 23 for 3-byte page 14. Letters may be in
  // either case.
  const std::vector<Case> cases = {
      {"flip=0A:3", true, BitFlip::Main, 0x0A, 3},
      {"flip=0f:15", true, BitFlip::Main, 0x0F, 15},
      {"flip=PA03:0", true, BitFlip::PageA, 3, 0},
      {"flip=pb14:7", true, BitFlip::PageB, 0x14, 7},
      {"flip=PB0C:135", true, BitFlip::PageB, 12, 135},  // 17-byte page
      {"flip=PB0E:23", true, BitFlip::PageB, 14, 23},    // 3-byte page
      {"flip=PB0E:24", false, {}, 0, 0},
      {"flip=0A:16", false, {}, 0, 0},
      {"flip=08:1", false, {}, 0, 0},
      {"flip=09:1", false, {}, 0, 0},
      {"flip=10:1", false, {}, 0, 0},
      {"flip=PA10:1", false, {}, 0, 0},
      {"flip=PB15:1", false, {}, 0, 0},
      {"flip=A:1", false, {}, 0, 0},
      {"flip=0A", false, {}, 0, 0},
      {"flip=0A:-1", false, {}, 0, 0},
      {"flip=0A:x", false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    // IsFlip is true for every case here, including those ParseFlip refuses.
    ASSERT_TRUE(IsFlip(c.text));
    auto f = ParseFlip(c.text, error);
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    if (!f) {
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(f->space, c.space) << c.text;
    EXPECT_EQ(f->index, c.index) << c.text;
    EXPECT_EQ(f->bit, c.bit) << c.text;
  }
  std::string error;
  // Other fault texts are not flips.
  EXPECT_FALSE(IsFlip("nak:WC"));
  (void)ParseFlip("flip=0A:16", error);
  // The bit-range error quotes the whole text and says the range depends on the register.
  EXPECT_EQ(error, "bad fault 'flip=0A:16': BIT is 0..15 for this register");
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(SimOptions, ParseLatency) {
  struct Case {
    std::string text;
    int ms, jitterMs;   // expected timer
    std::string error;  // or the refusal
  };
  const std::string form = "expected MS[:JITTER], whole milliseconds";
  // MS must be 1..255 and JITTER 0..255. A number with a minus sign still parses and gets the
  // range message; anything that is not one or two whole numbers joined by a colon gets the form
  // message.
  const std::vector<Case> cases = {
      {"16", 16, 0, ""},
      {"16:8", 16, 8, ""},
      {"1:0", 1, 0, ""},
      {"255:255", 255, 255, ""},
      {"0", 0, 0, "MS is 1..255"},
      {"-16", 0, 0, "MS is 1..255"},
      {"256", 0, 0, "MS is 1..255"},
      {"16:-1", 0, 0, "JITTER is 0..255"},
      {"16:256", 0, 0, "JITTER is 0..255"},
      {"", 0, 0, form},
      {"16ms", 0, 0, form},
      {"1.5", 0, 0, form},
      {"16:", 0, 0, form},
      {":8", 0, 0, form},
      {"16:8:1", 0, 0, form},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<LatencyTimer> timer = ParseLatency(c.text, error);
    if (c.error.empty()) {
      ASSERT_TRUE(timer.has_value()) << c.text << ": " << error;
      EXPECT_EQ(timer->ms, c.ms) << c.text;
      EXPECT_EQ(timer->jitterMs, c.jitterMs) << c.text;
    } else {
      EXPECT_FALSE(timer.has_value()) << c.text;
      // Each refusal is prefixed with the quoted text it refused.
      EXPECT_EQ(error, "bad latency '" + c.text + "': " + c.error);
    }
  }
}

}  // namespace
}  // namespace sim
