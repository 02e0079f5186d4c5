// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/synth_command.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/settings_io.h"
#include "format/number_text.h"
#include "synth/synth_working.h"

namespace rfreg::cli {

namespace {

using Json = nlohmann::json;

struct SynthArgs {
  std::string file;
  bool fromDefaults = false;
  bool json = false;
};

// A JSON number as this command has always written it: whole numbers up to 2^53 as
// integers, others in the shorter of the fixed and the exponent form of the fewest
// digits that read back the same (the fixed one on a tie); "null" when not finite.
std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == std::trunc(value) && std::fabs(value) <= 0x1p53) {
    return DecimalText(static_cast<int64_t>(value));
  }
  const std::string exponentForm = NumberText(value, std::chars_format::scientific);
  const size_t e = exponentForm.find('e');
  const size_t start = value < 0 ? 1 : 0;
  std::string digits = exponentForm.substr(start, e - start);
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  int exponent = 0;
  const char* exponentText = exponentForm.data() + e + 1;
  if (*exponentText == '+') ++exponentText;
  std::from_chars(exponentText, exponentForm.data() + exponentForm.size(), exponent);
  const int point = exponent + 1;  // digits before the point
  const auto size = static_cast<int>(digits.size());
  std::string fixed;
  if (point <= 0) {
    fixed = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= size) {
    fixed = digits + std::string(static_cast<size_t>(point - size), '0');
  } else {
    fixed = digits.substr(0, static_cast<size_t>(point)) + "." +
            digits.substr(static_cast<size_t>(point));
  }
  if (value < 0) fixed.insert(0, "-");
  return fixed.size() <= exponentForm.size() ? fixed : exponentForm;
}

// `value` in the layout this command has always printed: four blanks a level, keys in
// order, an empty list or object over two lines.
void WriteJson(std::string& out, const Json& value, int depth) {
  if (value.is_number_float()) {
    out += JsonNumber(value.get<double>());
    return;
  }
  if (!value.is_structured()) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  const std::string indent(static_cast<size_t>(4 * (depth + 1)), ' ');
  out += value.is_object() ? "{\n" : "[\n";
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it != value.begin()) out += ",\n";
    out += indent;
    if (value.is_object()) {
      out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": ";
    }
    WriteJson(out, *it, depth + 1);
  }
  if (!value.empty()) out += "\n";
  out += std::string(static_cast<size_t>(4 * depth), ' ') + (value.is_object() ? "}" : "]");
}

void PrintColumn(const char* name, const SynthColumnWorking& w) {
  std::cout << name << "\n";
  std::cout << "  RF requested: " << NumberText(w.rfRequestedMhz) << " MHz\n";
  if (w.workedOut) {
    std::cout << "  RF synthesized: " << SynthMhzText(w.rfSynthMicroHz) << " MHz\n";
    std::cout << "  error: " << SynthHzText(w.errorMicroHz) << " Hz";
    if (w.errorPpm) std::cout << " (" << SynthPpmText(*w.errorPpm) << " ppm)";
    std::cout << "\n  step: " << SynthHzText(w.stepMicroHz) << " Hz\n";
  }
  // N = IP + FP / 65536 has at most 16 digits after the point.
  std::cout << "  R: " << w.r
            << "\n  N: " << WithoutTrailingZeros(NumberText(w.n, std::chars_format::fixed, 16))
            << "\n";
  for (const std::string& warning : w.warnings) std::cout << "  warning: " << warning << "\n";
}

// Micro-hertz as a JSON number of `unit`s (1e6 for Hz, 1e12 for MHz): the nearest
// double, which JsonNumber writes in its shortest exact form.
Json Scaled(int64_t microHz, double unit, bool known) {
  if (!known) return nullptr;
  return static_cast<double>(microHz) / unit;
}

Json ColumnJson(const SynthColumnWorking& w) {
  Json o = Json::object();
  o["rf_requested_mhz"] = w.rfRequestedMhz;
  o["rf_synth_mhz"] = Scaled(w.rfSynthMicroHz, 1e12, w.workedOut);
  o["error_hz"] = Scaled(w.errorMicroHz, 1e6, w.workedOut);
  o["error_ppm"] = w.workedOut && w.errorPpm ? Json(*w.errorPpm) : Json();
  o["step_hz"] = Scaled(w.stepMicroHz, 1e6, w.workedOut);
  o["r"] = w.r;
  o["n"] = w.n;
  o["warnings"] = w.warnings;
  return o;
}

}  // namespace

void AddSynthCommand(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<SynthArgs>();
  CLI::App* synth = app.add_subcommand(
      "synth",
      "print the RF frequency the synthesizer registers of a .cfg file (or the start-up\n"
      "settings) really make, its error against the RF frequency typed, the step, and a\n"
      "warning wherever the registers cannot do what was typed");
  synth->add_option("FILE", args->file, "settings file");
  synth->add_flag("--defaults", args->fromDefaults, "the start-up settings instead of FILE");
  synth->add_flag("--json", args->json, "print one JSON object");
  synth->callback([&ctx, args] {
    if (args->file.empty() == !args->fromDefaults) {
      Fail(ctx, "synth: give FILE or --defaults");
      return;
    }
    Document settings;
    std::string error;
    if (!LoadSettings(settings, args->file, &error)) {
      Fail(ctx, error);
      return;
    }
    const SynthWorking working = WorkOutSynth(settings.panel());
    if (args->json) {
      const Json o = {{"fractional", ColumnJson(working.fractional)},
                      {"integer", ColumnJson(working.integer)}};
      std::string text;
      WriteJson(text, o, 0);
      std::cout << text << "\n";
      return;
    }
    PrintColumn(SynthColumnName(SynthColumn::Fractional), working.fractional);
    PrintColumn(SynthColumnName(SynthColumn::Integer), working.integer);
  });
}

}  // namespace rfreg::cli
