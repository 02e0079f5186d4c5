// SPDX-License-Identifier: GPL-3.0-or-later
// The C library's locale switched for one scope: numbers must come out the same under
// a locale that writes a decimal comma as under C.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace rfreg::testing {

inline constexpr char kCommaLocale[] = "de_DE.UTF-8";

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool Active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

// Whether the comma locale exists and really writes a decimal comma.
inline bool CommaLocaleInstalled() {
  const ScopedLocale locale(kCommaLocale);
  return locale.Active() && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

}  // namespace rfreg::testing

// Skips the test when the system cannot give the comma locale.
#define SKIP_WITHOUT_COMMA_LOCALE()                                               \
  do {                                                                            \
    if (!::rfreg::testing::CommaLocaleInstalled())                                \
      GTEST_SKIP() << ::rfreg::testing::kCommaLocale                              \
                   << " is not installed on this system (scripts/deps makes it)"; \
  } while (false)
