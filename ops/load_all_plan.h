// SPDX-License-Identifier: GPL-3.0-or-later
// Load All as data: every write it sends for a set of settings, in its order, worked
// out without a board. Load All and the list's row writes carry these writes out; the
// exports print them. Anything that sends settings to the chip starts from here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "link/protocol.h"
#include "model/panel.h"

namespace rfreg {

// What Load All reads: the register image, the boxes its byte strings and the ID code
// come from, and the staging buffer as it stands before (a box that holds no byte
// leaves the buffer's byte).
struct LoadAllSettings {
  RegisterImage image = {};
  std::function<const Control&(std::string_view name)> control = {};
  std::array<uint8_t, BoardProtocol::kByteRegsSize> staged{};
};

// The settings of a Panel, with the staging buffer `staged`.
LoadAllSettings SettingsOf(const Panel& panel,
                           const std::array<uint8_t, BoardProtocol::kByteRegsSize>& staged);

enum class WriteKind {
  PageSelect,  // the page-select register with a page's number, before the page's own write
  Word,        // a register's 16-bit value; a page's goes to its page window
  Bytes,       // a byte-string page, to its page window
  IdCode,      // the whole ID code (2, 6 or 8 bytes)
  IdCode4,     // the first four bytes of the ID code, sent last whatever its length
};

struct PlannedWrite {
  const RegisterDesc* reg;  // the row this write belongs to (the ID/FIFO row for the ID code)
  WriteKind kind;
  uint8_t address = 0;  // PageSelect, Word, Bytes: the register written
  uint16_t value = 0;   // PageSelect, Word
  // Bytes, IdCode, IdCode4: in wire order. Bytes as they go out when every write before
  // went through; `fromBox` says which of them a box sets, the others are what the
  // staging buffer held.
  std::vector<uint8_t> bytes = {};
  std::vector<bool> fromBox = {};

  bool operator==(const PlannedWrite&) const = default;
};

// Every write of Load All in its order: the main registers below the page windows,
// each page with its page select first, the main registers above, then the ID code.
// A byte-string page leaves its page selected for the pages after it, a word page does
// not; the staging buffer is carried from page to page.
std::vector<PlannedWrite> PlanLoadAll(const LoadAllSettings& settings);

// The writes of one row of the Load list as a click on it sends them: a page's select
// first. Nothing for a row without "Load" that is no byte string.
std::vector<PlannedWrite> PlanRow(const LoadAllSettings& settings, const RegisterDesc& r);

// The writes of Write ID: the ID code as long as IDL says (no frame of its own for four
// bytes), then its first four bytes.
std::vector<PlannedWrite> PlanIdCode(const LoadAllSettings& settings);

// The ID code in the order the chip gets it: the data of the first ID frame, which
// carries the whole code.
std::vector<uint8_t> IdCodeOf(std::span<const PlannedWrite> plan);

// Consecutive writes of one row: what Load All counts as one register.
std::vector<std::span<const PlannedWrite>> PlanSteps(std::span<const PlannedWrite> plan);

}  // namespace rfreg
