// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_bits.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "model/fields.h"

namespace rfreg {
namespace {

// Two cells by name: the field's own ("") and one other.
struct Cells {
  std::map<std::string_view, int32_t> byName;
  int32_t& operator()(const BitRun& run) { return byName[run.cell]; }
};

TEST(FieldBits, ExtractAndInsertTheRunsOfSplitFields) {
  struct Case {
    const char* control;
    int64_t value;
    int32_t own;    // the field's bits in its own register
    int32_t other;  // and in the register its other run lies in
  };
  const std::vector<Case> cases = {
      {"Combo_RX1_7", 5, 0x8080, 0},         // ETH: bit 2 in bit 15, bits 1:0 in 8:7
      {"Combo_Code_0", 6, 0x8002, 0},        // PML: bit 2 in bit 15, bits 1:0 in 1:0
      {"Combo_Code_2", 2, 0x4000, 0},        // IDL: bit 1 in bit 14, bit 0 in bit 2
      {"Text_Page15_5", 1000, 0x0500, 0xF000},  // MRCT: 9:6 in SYN 15:12, 5:0 in 10:5
      {"Text_SDR", 127, 0xFE00, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const FieldDesc& f = FieldByControl(c.control).field;
    Cells cells{{{"", 0}, {"PB05", 0}}};
    Insert(f.runs, c.value, cells);
    EXPECT_EQ(cells.byName[""], c.own);
    EXPECT_EQ(cells.byName["PB05"], c.other);
    EXPECT_EQ(Extract(f.runs, cells), c.value);
    EXPECT_EQ(PlaceIn(f.runs, c.value, {}), c.own);
  }
}

TEST(FieldBits, InsertKeepsTheOtherBitsOfTheCell) {
  const FieldDesc& eth = FieldByControl("Combo_RX1_7").field;
  int32_t cell = 0x7F7F;
  Insert(eth.runs, 7, [&](const BitRun&) -> int32_t& { return cell; });
  EXPECT_EQ(cell, 0xFFFF);
  Insert(eth.runs, 0, [&](const BitRun&) -> int32_t& { return cell; });
  EXPECT_EQ(cell, 0x7E7F);
}

// A field at the top of its register owns the bits above 15 of a wider cell when
// asked to (page selects, the file decode), and not otherwise.
TEST(FieldBits, TopFieldOwnsTheBitsAboveWhenAsked) {
  const FieldDesc& pgas = FieldByControl("Combo_Crystal_12").field;
  auto same = [](int32_t& cell) { return [&](const BitRun&) -> int32_t& { return cell; }; };
  int32_t cell = 0x7A123;
  EXPECT_EQ(Extract(pgas.runs, same(cell), TopBits::Own), 0x7A);
  EXPECT_EQ(Extract(pgas.runs, same(cell)), 0xA);
  Insert(pgas.runs, 3, same(cell), TopBits::Own);
  EXPECT_EQ(cell, 0x3123);
}

TEST(FieldBits, LabelsComeFromTheRunsInTheOwnRegister) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"Combo_RX1_7", "b[15][8:7]"}, {"Combo_Code_2", "b[14][2]"},
      {"Text_Page15_5", "b[10:5]"},  {"Check_Mode_9", "b[9]"},
  };
  for (const auto& [control, label] : cases) {
    const FieldDesc& f = FieldByControl(control).field;
    EXPECT_EQ(BitLabelOf(f.runs), label) << control;
    EXPECT_EQ(f.bitLabel, label) << control;
  }
  EXPECT_EQ(BitListOf(FieldByControl("Combo_RX1_7").field.runs), "15,8:7");
}

}  // namespace
}  // namespace rfreg
