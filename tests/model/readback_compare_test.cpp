// SPDX-License-Identifier: GPL-3.0-or-later
// Image against chip value: a value read back tells only the fields the chip shows at
// their own bits; a value written tells every field.
#include "model/readback_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace rfreg {
namespace {

using Difference = std::tuple<std::string, int64_t, int64_t>;  // short name, image, chip

std::vector<Difference> Named(const std::vector<FieldDifference>& differences) {
  std::vector<Difference> out;
  for (const FieldDifference& d : differences) {
    out.emplace_back(FieldShortName(*d.field), d.image, d.chip);
  }
  return out;
}

TEST(ReadBackCompare, FieldsReadBackWhereTheDecodeShowsThemAtTheirOwnBits) {
  const struct {
    const char* reg;
    const char* field;
    bool readsBack;
  } cases[] = {
      {"00", "SDR", true},     {"00", "GRC", true},     {"00", "GRS", true},
      {"0F", "FMT", true},     {"0F", "DFCD", false},    // bit 15 is not reported
      {"0F", "CCE", false},                              // its bit reads back as FECF
      {"0F", "TRER", false},                             // TX or RX under way in FIFO mode
      {"0F", "FBC", false},    {"0F", "VBC", false},     // calibration enables clear
      {"0F", "VCC", false},    {"0F", "RSSC", false},    // themselves when done
      {"0F", "TRSR", true},    {"0F", "FMS", true},      // beside it, the settings
      {"0E", "MFB", false},                              // FB is the result, not the setting
      {"PA0A", "VCOC", false}, {"01", "CRCINV", false},  // no read-back decode at all
      {"PB0E", "Button_One", true}, {"PB0E", "Button_Two", true},  // a word read shows the
      {"PB0E", "Long_Button", false},                            // last two of 3 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reg) + " " + c.field);
    const FieldRef f = FieldByName(c.reg, c.field);
    EXPECT_EQ(ReadsBackAsWritten(f.reg, f.field), c.readsBack);
  }
}

TEST(ReadBackCompare, DifferingFieldsOverWhatTheChipValueTells) {
  const struct {
    const char* name;
    const char* reg;
    int64_t image;
    int64_t chip;
    ChipKnowledge knowledge;
    std::vector<Difference> expected;
  } cases[] = {
      {"same value", "00", 0x0020, 0x0020, ChipKnowledge::ReadBack, {}},
      {"read-back fields differ",
       "00",
       0x0020,
       0x0C28,
       ChipKnowledge::ReadBack,
       {{"SDR", 0, 6}, {"GRC", 4, 5}}},
      {"write-only bit read back", "0F", 0x0000, 0x8000, ChipKnowledge::ReadBack, {}},
      {"write-only bit written", "0F", 0x0000, 0x8000, ChipKnowledge::AllFields, {{"DFCD", 0, 1}}},
      {"status bits read back", "0F", 0x0000, 0x0600, ChipKnowledge::ReadBack, {}},
      {"the same bits written",
       "0F",
       0x0000,
       0x0600,
       ChipKnowledge::AllFields,
       {{"CCE", 0, 1}, {"WWSE", 0, 1}}},
      {"a shared field read back", "0F", 0x8100, 0x0000, ChipKnowledge::ReadBack, {{"FMT", 1, 0}}},
      // FIFO mode with TRER, WWSE and CCE set; the chip idle and no packet flags.
      {"settings under the packet status", "0F", 0x0688, 0x0080, ChipKnowledge::ReadBack, {}},
      // Listening (TRER), the last packet's CRC failed (CRCF), FIFO mode dropped.
      {"packet status over other settings",
       "0F",
       0x0080,
       0x0208,
       ChipKnowledge::ReadBack,
       {{"FMS", 1, 0}}},
      {"TRER written", "0F", 0x0080, 0x0088, ChipKnowledge::AllFields, {{"TRER", 0, 1}}},
      {"a multi-bit field written",
       "0E",
       0x000A,
       0x0003,
       ChipKnowledge::AllFields,
       {{"MFB", 10, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RegisterDesc& r = *FindRegisterById(c.reg);
    EXPECT_EQ(Named(DifferingFields(r, c.image, c.chip, c.knowledge)), c.expected);
  }
}

}  // namespace
}  // namespace rfreg
