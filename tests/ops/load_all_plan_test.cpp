// SPDX-License-Identifier: GPL-3.0-or-later
// Load All's plan, without a board: the writes for the start-up settings, the page
// select and staging buffer carried from row to row, the ID code, and a row click.
#include "ops/load_all_plan.h"

#include "expected_frames.h"
#include "ops_fixture.h"

namespace rfreg::testing {
namespace {

class LoadAllPlanTest : public OpsTest {
 protected:
  std::vector<PlannedWrite> Plan() const { return PlanLoadAll(SettingsOf(panel, staged)); }
  std::array<uint8_t, BoardProtocol::kByteRegsSize> staged{};
};

const RegisterDesc* Reg(const char* id) {
  return FindRegisterById(id);
}

std::vector<uint8_t> Zeros(size_t n) {
  return std::vector<uint8_t>(n, 0);
}

TEST_F(LoadAllPlanTest, StartupSettingsKeyWrites) {
  const std::vector<PlannedWrite> plan = Plan();
  ASSERT_EQ(plan.size(), 89u);
  struct Case {
    size_t index;
    PlannedWrite expected;
  };
  const Case cases[] = {
      {0, {Reg("00"), WriteKind::Word, 0x00, 0x0020, {}, {}}},
      {7, {Reg("07"), WriteKind::Word, 0x07, 0x0000, {}, {}}},
      {8, {Reg("PA00"), WriteKind::PageSelect, 0x07, 0x0000, {}, {}}},
      {9, {Reg("PA00"), WriteKind::Word, 0x08, 0x1540, {}, {}}},
      {36, {Reg("PA0E"), WriteKind::PageSelect, 0x07, 0xE000, {}, {}}},
      {37, {Reg("PA0E"), WriteKind::Word, 0x08, 0x1285, {}, {}}},
      {46, {Reg("PB03"), WriteKind::PageSelect, 0x07, 0x0180, {}, {}}},
      {47, {Reg("PB03"), WriteKind::Word, 0x09, 0x1800, {}, {}}},
      {58, {Reg("PB09"), WriteKind::PageSelect, 0x07, 0x0480, {}, {}}},
      {59, {Reg("PB09"), WriteKind::Bytes, 0x09, 0, Zeros(16), std::vector<bool>(16, true)}},
      {68, {Reg("PB0E"), WriteKind::PageSelect, 0x07, 0x0700, {}, {}}},
      {69, {Reg("PB0E"), WriteKind::Bytes, 0x09, 0, Zeros(3), std::vector<bool>(3, true)}},
      // A word page after a byte page: the select of the byte page was not undone.
      {70, {Reg("PB0F"), WriteKind::PageSelect, 0x07, 0x0780, {}, {}}},
      {87, {Reg("0F"), WriteKind::Word, 0x0F, 0x0000, {}, {}}},
      // Four ID bytes: the four-byte frame alone.
      {88, {&IdFifoRow(), WriteKind::IdCode4, 0, 0, Zeros(4), {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(plan[c.index], c.expected);
  }
  const auto steps = PlanSteps(plan);
  ASSERT_EQ(steps.size(), LoadAllOrder().size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].front().reg, LoadAllOrder()[i]);
  EXPECT_EQ(IdCodeOf(plan), Zeros(4));
}

TEST_F(LoadAllPlanTest, EveryWriteIsAFrameOfTheRealLoadAll) {
  // The plan printed as the frames it stands for is the recorded Load All.
  std::vector<std::string> frames;
  for (const PlannedWrite& w : Plan()) {
    std::string f;
    auto hex = [&](int v, int digits) { f += *HexValueText(v, digits); };
    switch (w.kind) {
      case WriteKind::PageSelect:
      case WriteKind::Word:
        f = "$WC";
        hex(w.address, 2);
        hex(w.value, 4);
        break;
      case WriteKind::Bytes:
        f = "$WB";
        hex(w.address, 2);
        hex(static_cast<int>(w.bytes.size()), 2);
        for (uint8_t b : w.bytes) hex(b, 2);
        break;
      case WriteKind::IdCode:
      case WriteKind::IdCode4:
        f = w.kind == WriteKind::IdCode ? "$WH" : "$WI";
        for (uint8_t b : w.bytes) hex(b, 2);
        break;
    }
    frames.push_back(f);
  }
  EXPECT_EQ(frames, kLoadAllStartupFrames);
}

TEST_F(LoadAllPlanTest, IdLengthDecidesTheIdWrites) {
  for (int i = 0; i < 8; ++i) SetText("Text_IDcode_" + std::to_string(i), "1" + std::to_string(i));
  const std::vector<uint8_t> code = {0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0x10};
  auto first = [&](size_t n) { return std::vector<uint8_t>(code.begin(), code.begin() + n); };
  struct Case {
    int option;
    std::vector<std::vector<uint8_t>> idCode;  // the WH bytes, if any
  };
  for (const Case& c :
       {Case{0, {first(2)}}, Case{1, {}}, Case{2, {first(6)}}, Case{3, {first(8)}}}) {
    SCOPED_TRACE(c.option);
    SetOption("Combo_Code_2", c.option);
    const std::vector<PlannedWrite> id = PlanIdCode(SettingsOf(panel, staged));
    ASSERT_EQ(id.size(), c.idCode.size() + 1);
    if (!c.idCode.empty()) {
      EXPECT_EQ(id[0].kind, WriteKind::IdCode);
      EXPECT_EQ(id[0].bytes, c.idCode[0]);
    }
    EXPECT_EQ(id.back().kind, WriteKind::IdCode4);
    EXPECT_EQ(id.back().bytes, first(4));
    EXPECT_EQ(IdCodeOf(Plan()), first(static_cast<size_t>(2 * (c.option + 1))));
  }
}

TEST_F(LoadAllPlanTest, ABoxWithoutAByteSendsWhatTheBufferHeld) {
  staged[1] = 0x42;  // left by an earlier byte read
  SetText("Text_PagePB9_15", "11");
  SetText("Text_PagePB9_14", "zz");  // AHex reads no digits: 0, a byte
  SetText("Text_PagePB10_15", "1FF");
  SetText("Text_PagePB10_14", "100");
  const std::vector<PlannedWrite> plan = Plan();
  const PlannedWrite& pb09 = plan[59];
  const PlannedWrite& pb0a = plan[61];
  ASSERT_EQ(pb0a.reg, Reg("PB0A"));
  EXPECT_EQ(pb09.bytes[0], 0x11);
  EXPECT_EQ(pb09.bytes[1], 0x00);
  // PB0A's first two boxes hold no byte: PB09's bytes go out again.
  EXPECT_EQ(pb0a.bytes[0], 0x11);
  EXPECT_EQ(pb0a.bytes[1], 0x00);
  EXPECT_FALSE(pb0a.fromBox[0]);
  EXPECT_FALSE(pb0a.fromBox[1]);
  EXPECT_TRUE(pb0a.fromBox[2]);
}

TEST_F(LoadAllPlanTest, ARowClickSelectsItsPageFromTheImageAsItStands) {
  // Crystal bits below the page selects stay in every select write.
  panel.SetChecked(Id("Check_Crystal_0"), true);
  const int32_t select = panel.image.MainReg[7];
  ASSERT_NE(select & 0x007F, 0);
  const std::vector<PlannedWrite> row = PlanRow(SettingsOf(panel, staged), *Reg("PB03"));
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0], (PlannedWrite{Reg("PB03"),
                                  WriteKind::PageSelect,
                                  0x07,
                                  static_cast<uint16_t>((select & ~0x0F80) | 0x0180),
                                  {},
                                  {}}));
  EXPECT_EQ(row[1], (PlannedWrite{Reg("PB03"), WriteKind::Word, 0x09, 0x1800, {}, {}}));
  EXPECT_TRUE(PlanRow(SettingsOf(panel, staged), IdFifoRow()).empty());
}

}  // namespace
}  // namespace rfreg::testing
