// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rfreg {
namespace {

std::vector<std::string> Controls(std::string_view query) {
  std::vector<std::string> out;
  // Keeps only the control name of each hit, in the order the search returns them.
  for (const FieldHit& hit : SearchFields(query)) out.push_back(hit.control);
  return out;
}

TEST(FieldSearch, FindsByNameLabelBitLabelAndCaption) {
  struct Case {
    const char* query;
    const char* expected;  // one control among the hits
  };
  const Case cases[] = {
      {"PGBS", "Combo_Crystal_7"},            // field name
      {"data rate", "Text_SDR"},              // label text, any case
      {"  fifo end pointer ", "Text_FEP_0"},  // blanks around are ignored
      {"Tx freqency", "Text_Page0_0"},        // the label's own spelling
      {"text_sdr", "Text_SDR"},               // control name
      {"System Clock", "Text_SDR"},           // register caption
  };
  for (const Case& c : cases) {
    const std::vector<std::string> hits = Controls(c.query);
    // A case passes as long as the expected control is among the hits; other hits are allowed.
    EXPECT_NE(std::find(hits.begin(), hits.end(), c.expected), hits.end())
        << c.query << " misses " << c.expected;
  }
}

TEST(FieldSearch, ResultLineAndNothingForEmptyOrUnknown) {
  const std::vector<FieldHit> hits = SearchFields("PGBS");
  ASSERT_EQ(hits.size(), 1U);
  // A hit's text is the field label, two blanks, and the register's list caption in parentheses.
  EXPECT_EQ(hits[0].text, "PGBS[4:0] - Page select for the 0x9h register  ([07] Crystal)");
  EXPECT_TRUE(SearchFields("").empty());
  // A query of blanks only is treated as empty and finds nothing.
  EXPECT_TRUE(SearchFields("   ").empty());
  EXPECT_TRUE(SearchFields("no such field").empty());
}

TEST(FieldSearch, DescriptionNamesRegisterBitsAndControl) {
  const FieldRef f = FieldByControl("Text_SDR");
  // The description has four lines: the label, the register id with its frame caption, the bit
  // label, and the control name.
  EXPECT_EQ(FieldDescription(f.reg, f.field),
            "SDR[6:0] - Data rate divider\nRegister 00 - System Clock Control\nBits b[15:9]\n"
            "Control Text_SDR");
}

}  // namespace
}  // namespace rfreg
