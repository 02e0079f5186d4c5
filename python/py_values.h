// SPDX-License-Identifier: GPL-3.0-or-later
// Between the core's values and Python's: JSON as dicts and lists, the settings'
// 8-bit texts as str, and the module's own exceptions and record types, which live
// in rfreg/__init__.py.
#pragma once

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/fields.h"

namespace rfreg::python {

pybind11::object ToPython(const nlohmann::ordered_json& value);

// Texts of the settings are Latin-1, as their files are.
pybind11::str FromLatin1(const std::string& text);
// ValueError for a character that Latin-1 has not.
std::string ToLatin1(const pybind11::str& text);

// An instance of rfreg.`type` made from `data` (a record type: a dict with a table view).
pybind11::object Wrap(const char* type, const nlohmann::ordered_json& data);

struct BoardFailure {
  std::string message;
  std::string command;               // as rfreg-cli names it: "load-all", "read 0E"
  std::optional<std::string> frame;  // the frame that failed, as sent; none when no frame did
  std::string reason;
  std::string status;
  std::string log;
  nlohmann::ordered_json summary;  // what the command did before it failed; null when nothing
};

// A register by its id ("0E", "PA03") or main address (0x0E), as rfreg-cli takes it;
// KeyError for anything else.
const RegisterDesc& RegisterByKey(const pybind11::handle& key);

[[noreturn]] void RaiseBoardError(const BoardFailure& failure);
[[noreturn]] void RaiseFileError(const std::string& message);

}  // namespace rfreg::python
