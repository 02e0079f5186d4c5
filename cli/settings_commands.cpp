// SPDX-License-Identifier: GPL-3.0-or-later
// defaults, show, set and diff: the settings document from the command line.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/settings_io.h"
#include "cli/subcommands.h"
#include "compare/compare.h"
#include "export/field_rows.h"

namespace rfreg::cli {

namespace {

// Registers that hold a value of their own (the page windows and the byte-string
// pages do not).
bool HasValue(const RegisterDesc& r) {
  // Any register with at least one field counts as holding a value.
  return !r.fields.empty();
}

void PrintJson(const Panel& panel) {
  // The JSON has three groups: register cells keyed by register id in table order, every control's
  // state keyed by its Latin-1 name turned into UTF-8, and the labels listed in kPanelLabels.
  nlohmann::ordered_json registers = nlohmann::ordered_json::object();
  for (const RegisterDesc& r : RegisterTable()) {
    if (HasValue(r)) registers[RegisterId(r)] = RegisterCell(panel.image, r);
  }
  nlohmann::ordered_json controls = nlohmann::ordered_json::object();
  for (int id = 0; id < panel.ControlCount(); ++id) {
    const Control& c = panel.At(id);
    // operator[] creates the key on first use, so a control name that repeats overwrites the
    // earlier entry.
    nlohmann::ordered_json& value = controls[Utf8FromLatin1(c.name)];
    switch (c.kind) {
      case FieldKind::Check:
        // Check boxes become 0 or 1, combos their option position, and text boxes their text.
        value = c.checked ? 1 : 0;
        break;
      case FieldKind::Combo:
        value = c.option;
        break;
      case FieldKind::Text:
        value = Utf8FromLatin1(c.text);
        break;
    }
  }
  nlohmann::ordered_json labels = nlohmann::ordered_json::object();
  for (const char* label : kPanelLabels) labels[label] = Utf8FromLatin1(panel.Label(label));
  const nlohmann::ordered_json document = {
      {"registers", registers}, {"controls", controls}, {"labels", labels}};
  // Two-space indent, with non-ASCII characters escaped, so the printed document is plain ASCII.
  std::cout << document.dump(2, ' ', true) << "\n";
}

// Joins the texts of boxes ARRAY_first to ARRAY_last with single spaces, counting up or down:
// first 3, last 0 gives _3 _2 _1 _0. A first box with empty text adds no separator after it.
std::string Boxes(const Panel& panel, const std::string& array, int first, int last) {
  std::string out;
  const int step = first <= last ? 1 : -1;
  for (int i = first;; i += step) {
    out += (out.empty() ? "" : " ") + panel.Get(BoxName(array, i)).text;
    if (i == last) break;
  }
  return out;
}

void PrintText(const Panel& panel) {
  std::cout << "caption: " << panel.Label("caption") << "\n";
  // Each calculator quantity has two boxes, _0 and _1, printed on one line.
  for (const char* box : {"crystal_freq", "compare_freq", "RF_freq"}) {
    std::cout << box << ": " << panel.Get(std::string(box) + "_0").text << ", "
              << panel.Get(std::string(box) + "_1").text << "\n";
  }
  std::cout << "rcounter: " << panel.Label("rcounter_0") << ", " << panel.Label("rcounter_1")
            << "\n";
  std::cout << "ncounter: " << panel.Label("ncounter_0") << ", " << panel.Label("ncounter_1")
            << "\n";
  std::cout << "lbl_TxDevFreq_0: " << panel.Label("lbl_TxDevFreq_0") << "\n";
  std::cout << "lbl_FIFO_0: " << panel.Label("lbl_FIFO_0") << "\n";
  // The ID code boxes print from the highest index down to 0, while byte pages below print from 0
  // upward.
  const BytePage& id = IdFifoRow().bytes;
  std::cout << id.boxes << "_" << id.count - 1 << "..0: " << Boxes(panel, id.boxes, id.count - 1, 0)
            << "\n";
  const auto& table = RegisterTable();
  for (size_t reg = 0; reg < table.size(); ++reg) {
    const RegisterDesc& r = table[reg];
    // A byte-string page prints its boxes on one line and has no fields to list, so the loop moves
    // on.
    if (r.kind == RowKind::Register && !r.bytes.boxes.empty()) {
      std::cout << r.listCaption << ": " << Boxes(panel, r.bytes.boxes, 0, r.bytes.count - 1)
                << "\n";
      continue;
    }
    if (!HasValue(r)) continue;
    std::cout << r.listCaption << ": " << RegisterValueText(r, RegisterCell(panel.image, r))
              << "\n";
    // Field controls are looked up by the register's table index, which is why the loop counts
    // with an index rather than a range.
    for (int id : panel.FieldControls(static_cast<int>(reg))) {
      const Control& c = panel.At(id);
      std::cout << "  " << FieldOf(c).label << " (" << c.name << "): " << ControlValueText(c)
                << "\n";
    }
  }
}

// One line per register and per control that differ, or the differences as JSON;
// the comparison is the window's Compare with. 0 when the settings are the same.
int PrintDiff(const Panel& a, const Panel& b, bool json) {
  const Snapshot sa = TakeSnapshot(a);
  const Snapshot sb = TakeSnapshot(b);
  const Comparison diff = Compare(sa, sb);
  if (json) {
    std::cout << ComparisonJson(diff, sa, sb);
    // 0 when the files match and 1 when they differ, as the exit codes in Context give for diff.
    return diff.Same() ? 0 : 1;
  }
  for (const RegisterDifference& d : diff.registers) {
    std::cout << d.reg->listCaption << ": " << RegisterValueText(*d.reg, d.a) << " -> "
              << RegisterValueText(*d.reg, d.b) << "\n";
  }
  for (int id : diff.controls) {
    const Control& ca = sa.controls[static_cast<size_t>(id)];
    const Control& cb = sb.controls[static_cast<size_t>(id)];
    // A field control prints as register id, a dot, the field's short name, then the control name
    // in brackets; any other control prints by name alone.
    std::string where = ca.name;
    if (ca.role == ControlRole::Field) {
      const RegisterDesc& r = RegisterTable()[static_cast<size_t>(ca.reg)];
      where = RegisterId(r) + "." + FieldShortName(FieldOf(ca)) + " (" + ca.name + ")";
    }
    std::cout << where << ": " << ControlValueText(ca) << " -> " << ControlValueText(cb) << "\n";
  }
  return diff.Same() ? 0 : 1;
}

// One block serves all four subcommands, each reading only its own members. CLI11 fills it while
// parsing and the callbacks read it later, so it lives behind a shared_ptr that each callback
// copies.
struct SettingsArgs {
  std::string output;
  std::string file;
  std::string other;
  bool json = false;
  bool fromDefaults = false;
  std::vector<std::string> words;
};

// On failure the error is printed and the exit code set to 2 by Fail; the caller only needs to
// stop.
bool Save(Context& ctx, Panel& panel, const std::string& path) {
  std::string error;
  if (WriteConfigFile(panel, path, &error)) return true;
  Fail(ctx, error);
  return false;
}

// An empty path keeps the start-up settings (see LoadSettings), which is how set --defaults
// starts.
bool Load(Context& ctx, Document& settings, const std::string& path) {
  std::string error;
  if (LoadSettings(settings, path, &error)) return true;
  Fail(ctx, error);
  return false;
}

}  // namespace

void AddSettingsCommands(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<SettingsArgs>();

  CLI::App* defaults = app.add_subcommand("defaults", "write the start-up settings as a .cfg file");
  defaults->add_option("-o,--output", args->output, "file to write")->required();
  // ctx is captured by reference; main keeps it alive until parsing and every callback are done.
  defaults->callback([&ctx, args] {
    Document settings;
    // The result is dropped: on failure, Fail has already set the exit code.
    Save(ctx, settings.panel(), args->output);
  });

  CLI::App* show = app.add_subcommand(
      "show", "open a .cfg file as File > Open does and print every register and field");
  show->add_option("FILE", args->file, "settings file")->required();
  show->add_flag("--json", args->json, "print one JSON object");
  show->callback([&ctx, args] {
    Document settings;
    if (!Load(ctx, settings, args->file)) return;
    if (args->json) {
      PrintJson(settings.panel());
    } else {
      PrintText(settings.panel());
    }
  });

  CLI::App* set = app.add_subcommand(
      "set",
      "apply edits to a .cfg file (or the start-up settings) and save the result.\n"
      "EDIT: CONTROL=VALUE (Check_PLL4_15=1, Combo_RX1_7=5, Text_SDR=12, crystal_freq_0=16)\n"
      "or REG.FIELD=VALUE (0A.ETH=5, PA0E.PML=\"16 byte\", PB03.RNUM=15);\n"
      "VALUE: 0/1 for a check box, option position or unique option text, or the text typed");
  // The file and the edits come as one list, because whether the first word is a file is known
  // only after --defaults has been parsed.
  set->add_option("FILE_AND_EDITS", args->words, "FILE (unless --defaults), then EDIT...");
  set->add_flag("--defaults", args->fromDefaults,
                "start from the start-up settings instead of FILE");
  set->add_option("-o,--output", args->output, "file to write")->required();
  set->callback([&ctx, args] {
    std::vector<std::string> edits = args->words;
    std::string file;
    // Without --defaults, the first word is the file; with it, `file` stays empty, so Load keeps
    // the start-up settings and every word is an edit.
    if (!args->fromDefaults) {
      if (edits.empty()) {
        Fail(ctx, "set: give FILE or --defaults");
        return;
      }
      file = edits.front();
      edits.erase(edits.begin());
    }
    Document settings;
    if (!Load(ctx, settings, file)) return;
    // Edits apply in order, so a later edit of the same control wins. The first failing edit stops
    // the command before anything is saved.
    for (const std::string& edit : edits) {
      std::string error;
      if (!ApplyEdit(settings.panel(), edit, &error)) {
        Fail(ctx, error);
        return;
      }
    }
    Save(ctx, settings.panel(), args->output);
  });

  CLI::App* diff =
      app.add_subcommand("diff", "print the registers and fields in which two .cfg files differ");
  diff->add_option("A", args->file, "first settings file")->required();
  diff->add_option("B", args->other, "second settings file")->required();
  diff->add_flag("--json", args->json, "print the differences as one JSON object");
  diff->callback([&ctx, args] {
    Document a;
    Document b;
    // Short-circuit: B is not opened when A fails, so only the first file error is reported.
    if (!Load(ctx, a, args->file) || !Load(ctx, b, args->other)) return;
    // The diff result sets exitCode only after both loads succeeded, so it never replaces a 2 from
    // Fail.
    ctx.exitCode = PrintDiff(a.panel(), b.panel(), args->json);
  });
}

}  // namespace rfreg::cli
