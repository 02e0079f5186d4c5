// SPDX-License-Identifier: GPL-3.0-or-later
// The core's dialog filters as Qt name filters.
#include "ui/file_filter.h"

#include <gtest/gtest.h>

namespace rfreg::ui {
namespace {

// Checks how ToQtNameFilters turns the core's "text|patterns" pairs into Qt filters: ';' between
// patterns becomes a space, a "*.*" pattern becomes " (*)", "Odd|" gives "Odd ()", and an empty
// string gives no filter.
TEST(FileFilterTest, NameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"cfg Files(*.cfg)|*.cfg|All Files(*.*)|*.*", {"cfg Files(*.cfg)", "All Files(*.*) (*)"}},
      {"txt Files(*.txt)|*.txt|All Files(*.*)|*.*", {"txt Files(*.txt)", "All Files(*.*) (*)"}},
      {"Pictures|*.png;*.bmp", {"Pictures (*.png *.bmp)"}},
      {"Odd|", {"Odd ()"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToQtNameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace rfreg::ui
