// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/fields.h"

namespace rfreg {
namespace {

// Throws instead of returning null, so a wrong id fails the test with the id in the message.
const RegisterDesc& Reg(std::string_view id) {
  const RegisterDesc* r = FindRegisterById(id);
  if (r == nullptr) throw std::runtime_error("no register " + std::string(id));
  return *r;
}

// Searches only the fields of the named register.
const FieldDesc& Field(std::string_view id, const std::string& control) {
  for (const FieldDesc& f : Reg(id).fields) {
    if (ControlName(f) == control) return f;
  }
  throw std::runtime_error("no control " + control);
}

// Register bits a field occupies, split parts included (MRCT: only the WCAL part).
uint32_t FieldBits(const FieldDesc& f) {
  uint32_t bits = 0;
  for (const BitRun& run : f.runs) {
    // Runs stored in another register's cell are skipped, so MRCT counts only its WCAL bits.
    if (run.Own()) bits |= static_cast<uint32_t>(RunMask(run));
  }
  return bits;
}

// "PB05 15:12, 10:5": every run of a field, its cell named when it is another register's.
std::string RunsText(const FieldDesc& f) {
  std::string out;
  for (const BitRun& run : f.runs) {
    if (!out.empty()) out += ", ";
    // Only runs in another register name their cell.
    if (!run.Own()) out += std::string(run.cell) + " ";
    // A single bit is written as a range, for example "8:8".
    out += std::to_string(run.hi) + ":" + std::to_string(run.lo);
  }
  return out;
}

TEST(RegisterTable, SlotsCaptionsAndMarkersInListOrder) {
  const auto& table = RegisterTable();
  // 17 Main rows, 16 Page A rows and 21 Page B rows, 54 in all.
  ASSERT_EQ(table.size(), 17u + 16u + 21u);

  std::string mainWrite, mainRead, pageARead, pageBRead;
  int previous = -1;
  for (const RegisterDesc& r : table) {
    // Slots strictly ascend in table order, and each slot finds its own row.
    EXPECT_GT(r.slot, previous) << r.listCaption;
    previous = r.slot;
    EXPECT_EQ(FindRegisterBySlot(r.slot), &r);
    // Slot is the group base plus the number: for example, PB0E is 40 + 14 = 54.
    const int base = r.group == Group::Main ? 0 : r.group == Group::PageA ? 20 : 40;
    EXPECT_EQ(r.slot, base + r.number) << r.listCaption;
    if (r.group != Group::Main) {
      EXPECT_TRUE(r.writable) << r.listCaption;
    }
    std::string& read = r.group == Group::Main    ? mainRead
                        : r.group == Group::PageA ? pageARead
                                                  : pageBRead;
    // One character per row in list order: R for readable and L for writable, with "-" otherwise.
    read += r.readable ? 'R' : '-';
    if (r.group == Group::Main) mainWrite += r.writable ? 'L' : '-';
  }
  EXPECT_EQ(mainWrite, "LLLLLLLL--LLLLLL-");
  EXPECT_EQ(mainRead, "R--R-------RR-RR-");
  EXPECT_EQ(pageARead, "-R-R--RR--RRR--R");
  EXPECT_EQ(pageBRead, "R--R-RR-RRRR-RRR-----");

  struct Case {
    int slot;
    const char* list;
    const char* frame;
  };
  for (const Case& c : std::vector<Case>{{0, "[00] System clock", "System Clock Control"},
                                         {8, "[08] PageA 0~15", "Page8"},
                                         {9, "[09] PageB 0~4", "Page9"},
                                         {14, "[0E] Calibration", "Calibration "},
                                         {16, "ID Code & FIFO Control", ""},
                                         {20, "[PA00] TX I", "Tx I"},
                                         {24, "[PA04] PM", "Power Mange"},
                                         {35, "[PA0F] WCAL", "WCAL"},
                                         {52, "[PB0C] CCM5", "CCM5"},
                                         {53, "[PB0D] RF_CMD", "RF CMD"},
                                         {54, "[PB0E] BTN_CMD", "Btn  CMD"},
                                         {60, "[PB14] RCOSC", "RCOSC"}}) {
    const RegisterDesc* r = FindRegisterBySlot(c.slot);
    ASSERT_NE(r, nullptr) << c.slot;
    EXPECT_EQ(r->listCaption, c.list);
    EXPECT_EQ(r->frameCaption, c.frame);
  }
  // Slots between the groups and outside the table have no register.
  for (int unused : {-1, 17, 19, 36, 39, 61}) EXPECT_EQ(FindRegisterBySlot(unused), nullptr);
}

TEST(RegisterTable, FieldlessRowsAndByteStrings) {
  for (int slot : {8, 9, 16, 49, 50, 52}) {
    const RegisterDesc* r = FindRegisterBySlot(slot);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->fields.empty()) << slot;
    EXPECT_TRUE(r->guarded.empty()) << slot;
    EXPECT_EQ(r->startupEvent, "") << slot;
  }
  // The ID and FIFO row cannot be read.
  EXPECT_FALSE(FindRegisterBySlot(16)->readable);
  // The byte-string pages: hex boxes (the last box first on the wire) or, for the
  // button command, one byte per field.
  struct Case {
    const char* id;
    int count;
    const char* boxes;
    bool readAsBytes;
    const char* logName;
  };
  for (const Case& c : std::vector<Case>{{"PB09", 16, "Text_PagePB9", true, "Address B"},
                                         {"PB0A", 16, "Text_PagePB10", true, "Address B"},
                                         {"PB0C", 17, "Text_PagePB12", false, "Address"},
                                         {"PB0E", 3, "", false, "Address B"}}) {
    SCOPED_TRACE(c.id);
    const BytePage& b = Reg(c.id).bytes;
    EXPECT_EQ(b.count, c.count);
    EXPECT_EQ(b.boxes, c.boxes);
    EXPECT_EQ(b.readAsBytes, c.readAsBytes);
    EXPECT_EQ(b.logName, c.logName);
  }
  std::vector<std::string> bytePages;
  for (const RegisterDesc& r : RegisterTable()) {
    // Only ordinary register rows count here; the ID and FIFO row has bytes too and is checked on
    // its own below.
    if (r.bytes.count > 0 && r.kind == RowKind::Register) bytePages.push_back(RegisterId(r));
  }
  EXPECT_EQ(bytePages, (std::vector<std::string>{"PB09", "PB0A", "PB0C", "PB0E"}));
  EXPECT_EQ(IdFifoRow().slot, 16);
  EXPECT_EQ(IdFifoRow().bytes.boxes, "Text_IDcode");
  EXPECT_EQ(IdFifoRow().bytes.count, 8);
}

TEST(RegisterTable, PageWindowsAndTheirSelectFields) {
  struct Case {
    Group pages;
    int window;
    const char* select;
    int hi, lo;
  };
  for (const Case& c : {Case{Group::PageA, 0x08, "Combo_Crystal_12", 15, 12},
                        Case{Group::PageB, 0x09, "Combo_Crystal_7", 11, 7}}) {
    const RegisterDesc& w = PageWindowOf(c.pages);
    EXPECT_EQ(w.kind, RowKind::PageWindow);
    EXPECT_EQ(w.group, Group::Main);
    EXPECT_EQ(w.number, c.window);
    EXPECT_EQ(w.window.select, c.select);
    const FieldRef select = FieldByControl(w.window.select);
    EXPECT_EQ(RegisterId(select.reg), "07");
    EXPECT_EQ(select.field.hi, c.hi);
    EXPECT_EQ(select.field.lo, c.lo);
    // Every page of the group fits in the select field.
    EXPECT_LE(RowCount(c.pages) - 1, (1 << (c.hi - c.lo + 1)) - 1);
  }
  EXPECT_EQ(RowCount(Group::Main), 17);
  EXPECT_EQ(RowCount(Group::PageA), 16);
  EXPECT_EQ(RowCount(Group::PageB), 21);
}

TEST(RegisterTable, LoadAllOrder) {
  std::vector<std::string> ids;
  for (const RegisterDesc* r : LoadAllOrder()) {
    // The ID and FIFO row has an empty id, so it is shown as "ID".
    ids.push_back(r->kind == RowKind::IdFifo ? "ID" : RegisterId(*r));
  }
  // The load order is Main 00 to 07, then every Page A and Page B register, then Main 0A to 0F,
  // and the ID row last. The page windows 08 and 09 are left out.
  std::vector<std::string> expected = {"00", "01", "02", "03", "04", "05", "06", "07"};
  for (int p = 0; p < 16; ++p) expected.push_back(RegisterId(*FindRegister(Group::PageA, p)));
  for (int p = 0; p < 21; ++p) expected.push_back(RegisterId(*FindRegister(Group::PageB, p)));
  for (const char* id : {"0A", "0B", "0C", "0D", "0E", "0F", "ID"}) expected.push_back(id);
  EXPECT_EQ(ids, expected);
}

// Names a row gives of controls are names of fields; an unknown name is an error naming it.
TEST(RegisterTable, ControlNamesInTheTableResolve) {
  for (const RegisterDesc& r : RegisterTable()) {
    SCOPED_TRACE(r.listCaption);
    // Each guarded name must resolve to a field of the same row.
    for (const std::string& g : r.guarded) EXPECT_EQ(&FieldByControl(g).reg, &r);
    if (!r.startupEvent.empty()) {
      EXPECT_EQ(&FieldByControl(r.startupEvent).reg, &r);
    }
    if (r.kind == RowKind::PageWindow) {
      EXPECT_NO_THROW(FieldByControl(r.window.select));
    }
  }
  try {
    // An unknown control must throw std::out_of_range with the name in its message.
    FieldByControl("Check_Nothing_3");
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "unknown control Check_Nothing_3");
  }
}

// Every bit a field covers, once; the gaps are the bits the chip leaves unused.
TEST(RegisterTable, FieldsCoverTheirBitsExactlyOnce) {
  const std::map<std::string, uint32_t> partial = {{"PB0D", 0x03FF}, {"PB11", 0xC1FF},
                                                   {"PB12", 0x0FFF}, {"PB13", 0x07FF},
                                                   {"PB14", 0x000F}, {"PB0E", 0xFFFFFF}};
  int checked = 0;
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.fields.empty()) continue;
    const std::string id = RegisterId(r);
    uint32_t covered = 0;
    for (const FieldDesc& f : r.fields) {
      const uint32_t bits = FieldBits(f);
      // Any bit already covered by an earlier field of the register counts as an overlap.
      EXPECT_EQ(covered & bits, 0u) << id << " " << ControlName(f) << " overlaps";
      covered |= bits;
    }
    // SYN's bits 15:12 are MRCT[9:6], edited on the WCAL page.
    if (id == "PB05") {
      // SYN's own fields must leave bits 15:12 free for MRCT.
      EXPECT_EQ(covered & 0xF000u, 0u);
      covered |= 0xF000u;
    }
    const auto gap = partial.find(id);
    // Registers listed in the partial map have known gaps; every other register must be covered in
    // all 16 bits.
    EXPECT_EQ(covered, gap == partial.end() ? 0xFFFFu : gap->second) << id;
    ++checked;
  }
  // Registers with fields: 17 - 3 Main rows, all 16 Page A rows and 21 - 3 Page B rows, giving 48.
  EXPECT_EQ(checked, 14 + 16 + 18);
}

TEST(RegisterTable, ControlsAreUniqueAndDefaultsValid) {
  std::set<std::string> names;
  for (const RegisterDesc& r : RegisterTable()) {
    for (const FieldDesc& f : r.fields) {
      const std::string name = ControlName(f);
      // insert reports false for a name already present, which flags a duplicate control.
      EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
      // Only combo fields have options, and every combo has them.
      EXPECT_EQ(f.kind == FieldKind::Combo, !f.options.empty()) << name;
      EXPECT_GE(f.def, 0) << name;
      EXPECT_LE(f.def, FieldMax(f)) << name;
      EXPECT_EQ(f.kind == FieldKind::Text, f.maxChars > 0) << name;
      // Labels must not end in a blank.
      EXPECT_EQ(f.label.find_last_not_of(' ') + 1, f.label.size()) << name;
      EXPECT_LE(f.lo, f.hi) << name;
    }
  }
}

// The field defaults alone must reproduce the register values after start-up
// (calculator fields start at 0, the whitening seed is the start-up seed).
TEST(RegisterTable, DefaultsGiveTheStartupValues) {
  const std::map<std::string, uint32_t> nonZero = {
      {"00", 0x0020},   {"04", 0x0620},
      {"0A", 0x1890},   {"0B", 0x500B},
      {"0D", 0x0002},   {"PA00", 0x1540},
      {"PA0D", 0x403F}, {"PA0E", 0x0005 | (kStartupWhiteningSeed << 7)},
      {"PB00", 0x0037}, {"PB03", 0x1800}};
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.fields.empty()) continue;
    uint32_t value = 0;
    // No default reaches the high part of a split field, so def << lo is the value.
    for (const FieldDesc& f : r.fields) value += static_cast<uint32_t>(f.def) << f.lo;
    const auto it = nonZero.find(RegisterId(r));
    EXPECT_EQ(value, it == nonZero.end() ? 0u : it->second) << RegisterId(r);
  }
}

TEST(RegisterTable, FieldSpotChecks) {
  struct Case {
    const char* reg;
    const char* control;
    const char* label;
    const char* label2;
    const char* bitLabel;
    int hi, lo, max;
    const char* runs;
  };
  // For split fields, hi and lo describe the low run in the field's own register, while max covers
  // the whole value; MRCT is 10:5 with a max of 1023.
  const std::vector<Case> cases = {
      {"00", "Text_SDR", "SDR[6:0] - Data rate divider", "", "b[15:9]", 15, 9, 127, "15:9"},
      {"00", "Combo_SystemClock_8", "GRS - Reference clock selection",
       "for the internal CLK  generator", "b[8]", 8, 8, 1, "8:8"},
      {"01", "Combo_PLL1_11", "CHF[1:0] - Charge pump currect setting",
       "for fractional-N sythesizer", "b[12:11]", 12, 11, 3, "12:11"},
      {"07", "Combo_Crystal_7", "PGBS[4:0] - Page select for the 0x9h register", "", "b[11:7]", 11, 7, 15, "11:7"},
      {"0A", "Combo_RX1_7", "ETH[2:0] -ID code error Bit", "", "b[15][8:7]", 8, 7, 7, "15:15, 8:7"},
      {"0E", "Combo_Calibration_0", "MFB[3:0] - IF filter manual settong", "", "b[3:0]", 3, 0, 15,
       "3:0"},
      {"0F", "Check_Mode_9", "WWSE -", "", "b[9]", 9, 9, 1, "9:9"},
      {"PA00", "Text_Page0_8", "FDP2:0] - Frequency deviation exponential coefficient setting", "",
       "b[10:8]", 10, 8, 7, "10:8"},
      {"PA0B", "Text_Page11_8", "FPL[3:0] - VCO calibration fractional part of",
       "low boundary channel group", "b[11:8]", 11, 8, 15, "11:8"},
      {"PA0E", "Combo_Code_0", "PML[2:0] - Preamble Length", "", "b[15][1:0]", 1, 0, 7, "15:15, 1:0"},
      {"PA0E", "Combo_Code_2", "IDL[1:0] - ID code Length", "", "b[14][2]", 2, 2, 3, "14:14, 2:2"},
      {"PA0F", "Text_Page15_5", "MRCT[9:0] - RC timer manual value (with PageB SYN)", "", "b[10:5]",
       10, 5, 1023, "PB05 15:12, 10:5"},
      {"PB05", "Combo_PagePB5_3", "RNUM[12:10]", "", "b[3:5]", 5, 3, 7, "5:3"},
      {"PB0B", "Text_PagePB11_0", "TX_PACKET(16 bits ) MSB->LSB", "", "b[15:0]", 15, 0, 65535,
       "15:0"},
      {"PB0E", "Text_PagePB14_16", "Long_Button", "", "b[23:16]", 23, 16, 255, "23:16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const FieldDesc& f = Field(c.reg, c.control);
    EXPECT_EQ(f.label, c.label);
    EXPECT_EQ(f.label2, c.label2);
    EXPECT_EQ(f.bitLabel, c.bitLabel);
    EXPECT_EQ(f.hi, c.hi);
    EXPECT_EQ(f.lo, c.lo);
    EXPECT_EQ(FieldMax(f), c.max);
    EXPECT_EQ(RunsText(f), c.runs);
  }
  EXPECT_EQ(Field("00", "Text_SDR").index, -1);
  EXPECT_EQ(Field("00", "Text_GRC").def, 4);
  EXPECT_EQ(Field("0B", "Text_RX2_5").def, 128);
  EXPECT_EQ(Field("PA0D", "Text_FEP_0").def, 63);
  EXPECT_EQ(Field("PB07", "Text_PagePB7_0").maxChars, 4);
  EXPECT_EQ(Field("PB10", "Text_PageB16_7").maxChars, 5);
  // SYN shows bits 11:0 only; MRCT belongs to the WCAL page.
  EXPECT_EQ(Reg("PB05").fields.front().label, "CRC_CODE0");
}

TEST(RegisterTable, OptionTextsAreExact) {
  using Options = std::vector<std::string>;
  // Option texts are compared exactly, including trailing blanks such as "Normal " and "MAX ".
  EXPECT_EQ(Field("04", "Combo_PLL4_5").options, (Options{"Tri-state", "Normal "}));
  EXPECT_EQ(Field("04", "Combo_PLL4_5").def, 1);
  EXPECT_EQ(Field("PA06", "Combo_Page6_0").options, (Options{"-18 dB", "-12 dB", "-6 dB", "MAX "}));
  EXPECT_EQ(Field("0A", "Combo_RX1_4").options, (Options{"x1", "x3", "x5", "x5"}));
  EXPECT_EQ(Field("0B", "Combo_RX2_13").options,
            (Options{"0", "4", "8", "16", "24", "32", "32", "32"}));

  const Options& wn = Field("PA02", "Combo_Page2_6").options;
  ASSERT_EQ(wn.size(), 16u);
  EXPECT_EQ(wn.front(), "1");
  EXPECT_EQ(wn.back(), "16");

  const Options& arc = Field("PB03", "Combo_PageB3_1").options;
  ASSERT_EQ(arc.size(), 16u);
  EXPECT_EQ(arc[0], "Resend disable");
  EXPECT_EQ(arc[1], "1");
  EXPECT_EQ(arc[15], "15");

  const Options& gio2 = Field("PA08", "Combo_Page8_8").options;
  const Options& gio1 = Field("PA08", "Combo_Page8_2").options;
  ASSERT_EQ(gio1.size(), 16u);
  ASSERT_EQ(gio2.size(), 16u);
  std::vector<int> differ;
  // Finds the positions where the two GIO option lists differ.
  for (int k = 0; k < 16; ++k) {
    if (gio1[k] != gio2[k]) differ.push_back(k);
  }
  EXPECT_EQ(differ, (std::vector<int>{4, 5, 10, 14, 15}));
  EXPECT_EQ(gio1[11], "Ext. FSYNC input in RX direct mode");
  EXPECT_EQ(gio2[15], "FMRDI");

  const Options& cko = Field("PA09", "Combo_Page9_3").options;
  ASSERT_EQ(cko.size(), 16u);
  EXPECT_EQ(cko[3], "EOP,EOVBC,EOFBC,EOVCC..");
  EXPECT_EQ(cko[7], "0");
  EXPECT_EQ(cko[15], "Reserved");
}

TEST(RegisterTable, WhiteningSeedBoxes) {
  std::vector<std::string> seedNames;
  int seed = 0;
  for (const RegisterDesc& r : RegisterTable()) {
    for (const FieldDesc& f : r.fields) {
      if (!f.seedBit) continue;
      seedNames.push_back(ControlName(f));
      EXPECT_EQ(f.label, "WS[6:0] - Dada Whtening Seed");
      EXPECT_EQ(f.bitLabel, "b[13:7]");
      EXPECT_EQ(f.kind, FieldKind::Check);
      EXPECT_EQ(f.hi, f.lo);
      // Each seed check is one bit at lo 7 to 13 and adds def << (lo - 7) to the seed.
      seed |= f.def << (f.lo - 7);
    }
  }
  // The seed checks come in table order from bit 13 down to bit 7.
  EXPECT_EQ(seedNames, (std::vector<std::string>{"Check_Code_13", "Check_Code_12", "Check_Code_11",
                                                 "Check_Code_10", "Check_Code_9", "Check_Code_8",
                                                 "Check_Code_7"}));
  EXPECT_EQ(seed, kStartupWhiteningSeed);
}

TEST(RegisterTable, EditingRuleData) {
  std::vector<std::string> silent;
  std::map<std::string, RegHook> hooks;
  std::set<std::string> changeOnly;
  for (const RegisterDesc& r : RegisterTable()) {
    const std::string id = RegisterId(r);
    std::set<std::string> textBoxes, controls;
    for (const FieldDesc& f : r.fields) {
      controls.insert(ControlName(f));
      if (f.kind == FieldKind::Text) textBoxes.insert(ControlName(f));
      // Fields without an event change nothing when edited alone.
      if (!f.hasEvent) silent.push_back(ControlName(f));
    }
    // Every guarded name must be a text box of the same register.
    for (const std::string& g : r.guarded) EXPECT_TRUE(textBoxes.count(g)) << id << " " << g;
    if (!r.fields.empty()) {
      // Every register with fields names one of its own controls as its start-up event.
      EXPECT_TRUE(controls.count(r.startupEvent)) << id;
    }
    if (r.hook != RegHook::None) hooks[id] = r.hook;
    if (r.guardMode == GuardMode::ChangeOnly) changeOnly.insert(id);
  }
  EXPECT_EQ(silent, (std::vector<std::string>{"Text_IP_0", "Text_PSA_8"}));
  EXPECT_EQ(hooks, (std::map<std::string, RegHook>{{"01", RegHook::PllI},
                                                   {"PA00", RegHook::TxI},
                                                   {"PA0D", RegHook::Fifo},
                                                   {"PB0E", RegHook::BtnCmd}}));
  // MRCT reaches from WCAL into SYN through its bit runs, not through hooks.
  EXPECT_EQ(RegistersReached(Reg("PA0F")), (std::vector<const RegisterDesc*>{&Reg("PB05")}));
  ASSERT_EQ(FieldsReaching(Reg("PB05")).size(), 1u);
  EXPECT_EQ(ControlName(*FieldsReaching(Reg("PB05")).front()), "Text_Page15_5");
  EXPECT_EQ(changeOnly, (std::set<std::string>{"PA09", "PB07", "PB08", "PB0D"}));

  using Names = std::vector<std::string>;
  EXPECT_EQ(Reg("00").guarded, (Names{"Text_CSC", "Text_GRC", "Text_SDR"}));
  EXPECT_EQ(Reg("06").guarded, (Names{"Text_PLL6_0", "Text_PLL6_12"}));
  EXPECT_EQ(Reg("PA00").guarded, (Names{"Text_Page0_0", "Text_Page0_8"}));
  EXPECT_EQ(Reg("PA0D").guarded, (Names{"Text_FEP_0", "Text_PSA_8"}));
  EXPECT_EQ(Reg("PB06").guarded, (Names{"Text_PagePB6_0", "Text_PagePB6_8", "Text_PagePB6_13"}));
  EXPECT_EQ(Reg("PB0E").guarded, (Names{"Text_PagePB14_0", "Text_PagePB14_8", "Text_PagePB14_16"}));
  EXPECT_TRUE(Reg("PA0E").guarded.empty());

  EXPECT_EQ(Reg("00").startupEvent, "Text_CSC");
  EXPECT_EQ(Reg("04").startupEvent, "Combo_PLL4_1");
  EXPECT_EQ(Reg("PA0E").startupEvent, "Check_Code_3");
  EXPECT_EQ(Reg("PB05").startupEvent, "Check_PagePB5_2");
}

TEST(RegisterIds, LookupIsCaseInsensitiveAndInvertsRegisterId) {
  for (const RegisterDesc& r : RegisterTable()) {
    // Slot 16, the ID and FIFO row, has an empty id and is skipped.
    if (r.slot == 16) {
      EXPECT_EQ(RegisterId(r), "");
      continue;
    }
    // The id is the bracketed part of the list caption.
    EXPECT_EQ("[" + RegisterId(r) + "]", r.listCaption.substr(0, RegisterId(r).size() + 2));
    EXPECT_EQ(FindRegisterById(RegisterId(r)), &r);
  }
  // Page A 0x0E is slot 20 + 14 = 34, and Page B 0x14 is slot 40 + 20 = 60.
  EXPECT_EQ(FindRegisterById("pa0e")->slot, 34);
  EXPECT_EQ(FindRegisterById("Pb14")->slot, 60);
  EXPECT_EQ(FindRegisterById("0a")->slot, 10);
  // Ids past a group's last row, ids that are too short, padded ids and unknown prefixes find
  // nothing.
  for (const char* bad : {"", "10", "PA10", "PB15", "0", "A", "PA0", "0A ", "PC00"}) {
    EXPECT_EQ(FindRegisterById(bad), nullptr) << bad;
  }
}

TEST(FieldShortName, StopsAtBracketBlankColonOrDash) {
  EXPECT_EQ(FieldShortName(Field("00", "Text_SDR")), "SDR");
  EXPECT_EQ(FieldShortName(Field("04", "Combo_PLL4_8")), "MD0");
  EXPECT_EQ(FieldShortName(Field("01", "Check_PLL1_14")), "CHI2F");
  EXPECT_EQ(FieldShortName(Field("04", "Combo_PLL4_5")), "CPS");
  EXPECT_EQ(FieldShortName(Field("0F", "Check_Mode_9")), "WWSE");
  // The label "FDP2:0]" is cut at the colon.
  EXPECT_EQ(FieldShortName(Field("PA00", "Text_Page0_8")), "FDP2");
  // An underscore does not end the name, so CRC_CODE0 stays whole.
  EXPECT_EQ(FieldShortName(Field("PB05", "Check_PagePB5_11")), "CRC_CODE0");
}

}  // namespace
}  // namespace rfreg
