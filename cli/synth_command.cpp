// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/synth_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "cli/settings_io.h"
#include "synth/synth_working.h"

namespace rfreg::cli {

namespace {

struct SynthArgs {
  std::string file;
  bool fromDefaults = false;
  bool json = false;
};

// Shortest text that reads back as the same number ("433.92"); `fixed` digits after
// the point when given, trailing zeros dropped (N = IP + FP / 65536 has at most 16).
std::string NumberText(double value, int fixed = -1) {
  char buf[400];
  const auto result =
      fixed < 0 ? std::to_chars(buf, buf + sizeof buf, value)
                : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, fixed);
  std::string text(buf, result.ptr);
  if (fixed > 0) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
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
  std::cout << "  R: " << w.r << "\n  N: " << NumberText(w.n, 16) << "\n";
  for (const std::string& warning : w.warnings) std::cout << "  warning: " << warning << "\n";
}

// Micro-hertz as a JSON number of `unit`s (1e6 for Hz, 1e12 for MHz): the nearest
// double, which the writer prints in its shortest exact form, whatever the locale.
QJsonValue Scaled(int64_t microHz, double unit, bool known) {
  if (!known) return QJsonValue(QJsonValue::Null);
  return static_cast<double>(microHz) / unit;
}

QJsonObject ColumnJson(const SynthColumnWorking& w) {
  QJsonArray warnings;
  for (const std::string& warning : w.warnings) warnings.append(QString::fromStdString(warning));
  QJsonObject o;
  o["rf_requested_mhz"] = w.rfRequestedMhz;
  o["rf_synth_mhz"] = Scaled(w.rfSynthMicroHz, 1e12, w.workedOut);
  o["error_hz"] = Scaled(w.errorMicroHz, 1e6, w.workedOut);
  o["error_ppm"] = w.workedOut && w.errorPpm ? QJsonValue(*w.errorPpm) : QJsonValue();
  o["step_hz"] = Scaled(w.stepMicroHz, 1e6, w.workedOut);
  o["r"] = w.r;
  o["n"] = w.n;
  o["warnings"] = warnings;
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
      QJsonObject o;
      o["fractional"] = ColumnJson(working.fractional);
      o["integer"] = ColumnJson(working.integer);
      std::cout << QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
      return;
    }
    PrintColumn(SynthColumnName(SynthColumn::Fractional), working.fractional);
    PrintColumn(SynthColumnName(SynthColumn::Integer), working.integer);
  });
}

}  // namespace rfreg::cli
