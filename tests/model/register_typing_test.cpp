// SPDX-License-Identifier: GPL-3.0-or-later
// A register value typed in hex: what is taken and what is refused with which words,
// and the fields it gives through the decode.
#include "model/register_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace rfreg {
namespace {

// Each id passed here must name a row of the register table, because the lookup result is
// dereferenced without a check.
const RegisterDesc& Reg(std::string_view id) {
  return *FindRegisterById(id);
}

// Word rows take 4 digits and PB0E takes 6. The byte-string pages take two digits per byte: PB09
// and PB0A take 32 (16 bytes), and PB0C takes 34 (17 bytes, as the wire test below shows).
TEST(RegisterTyping, DigitsPerRow) {
  const struct {
    const char* id;
    int digits;
  } cases[] = {{"00", 4},    {"0F", 4},    {"PA0D", 4},  {"PB0E", 6},
               {"PB09", 32}, {"PB0A", 32}, {"PB0C", 34}, {"PB0B", 4}};
  for (const auto& c : cases) EXPECT_EQ(TypedDigits(Reg(c.id)), c.digits) << c.id;
  // Main rows 8 and 9 and the ID/FIFO row give 0, meaning no value can be typed for them; row 08's
  // refusal below says so in words.
  EXPECT_EQ(TypedDigits(*FindRegister(Group::Main, 8)), 0);
  EXPECT_EQ(TypedDigits(*FindRegister(Group::Main, 9)), 0);
  EXPECT_EQ(TypedDigits(IdFifoRow()), 0);
}

// A case with an empty error must be taken with that value; any other case must be refused with
// exactly that message. The taken texts show that a 0x prefix, either letter case, spaces anywhere
// and fewer digits than the row's width are all accepted.
TEST(RegisterTyping, TextsTakenAndRefused) {
  const struct {
    const char* id;
    const char* text;
    int64_t value;      // when taken
    const char* error;  // when refused
  } cases[] = {
      {"00", "0A27", 0x0A27, ""},
      {"00", "0x0a27", 0x0A27, ""},
      {"00", " 0A 27 ", 0x0A27, ""},
      {"00", "a", 0xA, ""},
      {"PB0E", "010203", 0x010203, ""},
      {"PB0E", "FFFFFF", 0xFFFFFF, ""},
      {"00", "", 0, "Type the value of [00] System clock in up to 4 hex digits"},
      {"00", "0x", 0, "Type the value of [00] System clock in up to 4 hex digits"},
      {"00", "12G4", 0,
       "\"12G4\" is not a hex value: [00] System clock takes up to 4 hex digits, 0-9 and A-F"},
      {"00", "-12", 0,
       "\"-12\" is not a hex value: [00] System clock takes up to 4 hex digits, 0-9 and A-F"},
      {"00", "12345", 0, "\"12345\" has 5 digits: [00] System clock takes up to 4 hex digits"},
      {"PB0E", "1234567", 0, "\"1234567\" has 7 digits: [PB0E] BTN_CMD takes up to 6 hex digits"},
      {"PB09", "0011", 0,
       "\"0011\" has 4 digits: [PB09] CCM2 takes 32 hex digits (16 bytes, the first byte on the "
       "wire first)"},
      {"07", "0F80", 0, "0x0F80: PGBS of [07] Crystal offers 0 to 15, not 31"},
      {"08", "1", 0, "[08] PageA 0~15 has no value of its own to type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " \"" + c.text + "\"");
    const TypedParse parsed = ParseTypedValue(Reg(c.id), c.text);
    // An empty error string selects the taken branch; the ASSERT stops the case before the value
    // is dereferenced when it was refused.
    if (*c.error == '\0') {
      ASSERT_TRUE(parsed.value) << parsed.error;
      EXPECT_EQ(parsed.value->value, c.value);
      // Only byte-string pages fill bytes, so every word row here must leave them empty.
      EXPECT_TRUE(parsed.value->bytes.empty());
    } else {
      EXPECT_FALSE(parsed.value);
      EXPECT_EQ(parsed.error, c.error);
    }
  }
}

// For each 4-digit row, each of the 16 bits is set alone. For example, bit 3 gives "0x0008". A
// text refused because no field holds that bit must name the bit. Texts that are taken, or refused
// for another reason, are skipped.
TEST(RegisterTyping, BitsThatNoFieldHoldsAreRefused) {
  // Find rows with bits no field holds, and say which in the message.
  int rows = 0;
  for (const RegisterDesc& r : RegisterTable()) {
    if (TypedDigits(r) != 4) continue;
    for (int bit = 0; bit < 16; ++bit) {
      const int64_t value = int64_t{1} << bit;
      // 1 << bit is at most 0x8000 here, so the 4-digit text always exists and the dereference
      // holds.
      const TypedParse parsed = ParseTypedValue(r, *HexValueText(value, 4));
      if (parsed.value || parsed.error.find("no field") == std::string::npos) continue;
      ++rows;
      EXPECT_EQ(parsed.error, "0x" + *HexValueText(value, 4) + ": no field of " + r.listCaption +
                                  " holds bit " + std::to_string(bit));
    }
  }
  // At least one such bit must turn up, or the loop would have checked nothing.
  EXPECT_GT(rows, 0);
}

TEST(RegisterTyping, ByteStringPagesTakeTheirBytesFirstOnTheWireFirst) {
  // 34 digits make 17 bytes, kept in typed order: the first pair "00" becomes the first byte.
  const TypedParse parsed = ParseTypedValue(Reg("PB0C"), "00112233445566778899aabbccddeeff10");
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->bytes,
            (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                                  0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x10}));
}

// Type parses against the row and fails the test at the parse if the text is refused, so nothing
// is applied. Cell reads the row back out of the panel's register image.
class TypedValueInto : public DefaultsPanel {
 protected:
  void Type(std::string_view id, std::string_view text) {
    const TypedParse parsed = ParseTypedValue(Reg(id), text);
    ASSERT_TRUE(parsed.value) << parsed.error;
    ApplyTypedValue(panel, Reg(id), *parsed.value);
  }
  int64_t Cell(std::string_view id) const { return RegisterCell(panel.image, Reg(id)); }
};

TEST_F(TypedValueInto, TheFieldsAsTheDecodeSetsThem) {
  // 0x0A27 splits from the top as SDR[6:0] = 5, GRS (bit 8) = 0, GRC[4:0] = 4 and CSC[2:0] = 7.
  // This matches the field list the chip column gives for row 00.
  Type("00", "0A27");
  EXPECT_EQ(TextOf("Text_SDR"), "5");
  EXPECT_EQ(panel.Get("Combo_SystemClock_8").option, 0);
  EXPECT_EQ(TextOf("Text_GRC"), "4");
  EXPECT_EQ(TextOf("Text_CSC"), "7");
  // One typed value must reach the register, the list value text and the list row caption
  // together.
  EXPECT_EQ(Main(0), 0x0A27);
  EXPECT_EQ(panel.RegListValue[0], "0A27");
  EXPECT_EQ(panel.List(0).rows[0], "[00] System clock\t0x0A27");

  Type("PB0E", "010203");
  EXPECT_EQ(TextOf("Text_PagePB14_16"), "1");
  EXPECT_EQ(TextOf("Text_PagePB14_8"), "2");
  EXPECT_EQ(TextOf("Text_PagePB14_0"), "3");
  EXPECT_EQ(PageB(14), 0x010203);
  EXPECT_EQ(panel.RegListValue[54], "010203");
}

// 0x1234 has bits 8:0 equal to 0x034, which is 52, and it has bit 9 set, hence the checked box.
TEST_F(TypedValueInto, PllIKeepsTheTypedIntegerPart) {
  // IP's box runs no rule of its own: the typed bits 8:0 still end in the register.
  Type("01", "1234");
  EXPECT_EQ(Main(1), 0x1234);
  EXPECT_EQ(TextOf("Text_IP_0"), "52");
  EXPECT_EQ(panel.Get("Combo_PLL1_11").option, 2);
  EXPECT_TRUE(panel.Get("Check_PLL1_9").checked);
}

// MRCT is split between two rows: PA0F 0x07E0 sets its low six bits, giving 63, and PB05 0xA000
// supplies 0xA for bits 9:6, so the box shows 0xA * 64 + 63 = 703.
TEST_F(TypedValueInto, MrctFollowsFromEitherOfItsRegisters) {
  Type("PA0F", "07E0");  // MRCT[5:0] all set
  EXPECT_EQ(TextOf("Text_Page15_5"), "63");
  EXPECT_EQ(PageA(15), 0x07E0);
  Type("PB05", "A000");  // MRCT[9:6] = 0xA, SYN's own fields 0
  EXPECT_EQ(TextOf("Text_Page15_5"), std::to_string(0xA * 64 + 63));
  // Typing PB05 must leave PA0F's bits of MRCT as they were.
  EXPECT_EQ(PageB(5), 0xA000);
  EXPECT_EQ(PageA(15), 0x07E0);
}

TEST_F(TypedValueInto, ByteBoxesGetTheBytes) {
  // Box 15 takes the first typed byte and box 0 the last, and the present text reads them back in
  // the same order.
  Type("PB09", "0102030405060708090A0B0C0D0E0F10");
  EXPECT_EQ(TextOf("Text_PagePB9_15"), "01");
  EXPECT_EQ(TextOf("Text_PagePB9_0"), "10");
  EXPECT_EQ(PresentValueText(panel, Reg("PB09")), "0102030405060708090A0B0C0D0E0F10");
}

TEST_F(TypedValueInto, EveryRowTakesZeroAndItsStartUpValueBack) {
  // A sweep over the table: nothing a row's fields cannot hold is lost on the way.
  for (const RegisterDesc& r : RegisterTable()) {
    // Rows that take no typed value, and rows with byte boxes, are left out of the sweep.
    if (TypedDigits(r) == 0 || !r.bytes.boxes.empty()) continue;
    SCOPED_TRACE(RegisterId(r));
    // Typing 0 and then the start text back must restore that text. A start-up bit that lay
    // outside every field would be lost, and the second check would fail.
    const std::string start = PresentValueText(panel, r);
    Type(RegisterId(r), "0");
    EXPECT_EQ(Cell(RegisterId(r)), 0);
    Type(RegisterId(r), start);
    EXPECT_EQ(PresentValueText(panel, r), start);
  }
}

}  // namespace
}  // namespace rfreg
