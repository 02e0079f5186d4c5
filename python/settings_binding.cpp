// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/settings_binding.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "compare/compare.h"
#include "document/document.h"
#include "document/settings_edit.h"
#include "export/exports.h"
#include "export/field_rows.h"
#include "ops/calibration.h"
#include "python/html_table.h"
#include "python/py_values.h"

namespace py = pybind11;

namespace rfreg::python {
namespace {

// The controls a name gives, or KeyError saying why there are none.
std::vector<int> Targets(const Document& settings, const std::string& name) {
  std::string error;
  // ResolveTarget gives an empty list and fills error when the name matches nothing, and that text
  // becomes the KeyError.
  std::vector<int> ids = ResolveTarget(settings.panel(), name, &error);
  if (ids.empty()) throw py::key_error(error);
  return ids;
}

// What a control holds, as its number (a check box 0/1, a combo box its option, a
// field's box its value) or, for the other boxes, their text. The whitening seed's
// boxes together make one number.
py::object Value(const Document& settings, const std::vector<int>& ids) {
  const Panel& panel = settings.panel();
  // Several ids are bit boxes that together make one number. Each checked box sets the bit at its
  // field's lo minus the lowest lo; for example, boxes with lo 3, 4 and 5, where 3 and 5 are
  // checked, give 0b101 = 5.
  if (ids.size() > 1) {
    int lowest = FieldOf(panel.At(ids[0])).lo;
    for (int id : ids) lowest = std::min(lowest, FieldOf(panel.At(id)).lo);
    int64_t value = 0;
    for (int id : ids) {
      if (panel.At(id).checked) value |= int64_t{1} << (FieldOf(panel.At(id)).lo - lowest);
    }
    return py::int_(value);
  }
  const Control& c = panel.At(ids[0]);
  // Only text boxes that are not field boxes return their text. Check boxes, combo boxes and field
  // boxes all go through ControlNumber.
  if (c.kind == FieldKind::Text && c.role != ControlRole::Field) return FromLatin1(c.text);
  return py::int_(ControlNumber(c));
}

// A Python value as the text a user would type or choose.
std::string EditText(const py::handle& value) {
  // bool must be tested before int: Python's bool is a subclass of int, and otherwise True would
  // be written as "True".
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  // A float goes through FrequencyText, which is the text the frequency setters below rely on.
  if (py::isinstance<py::float_>(value)) return FrequencyText(value.cast<double>());
  // Goes through ToLatin1, so a character outside Latin-1 raises ValueError before any edit is
  // tried.
  if (py::isinstance<py::str>(value)) return ToLatin1(value.cast<py::str>());
  throw py::type_error("a setting takes an int, a float or a str, not " +
                       py::str(value.get_type().attr("__name__")).cast<std::string>());
}

void SetValue(Document& settings, const std::string& name, const py::handle& value) {
  // Called only for its KeyError, so an unknown name raises KeyError instead of the ValueError
  // that ApplyEdit would give.
  static_cast<void>(Targets(settings, name));
  std::string error;
  // The edit is passed as "name=text", the same form the class help shows for rfreg-cli set.
  if (!ApplyEdit(settings.panel(), name + "=" + EditText(value), &error)) {
    throw py::value_error(error);
  }
}

// The box's whole text must parse as a number. "433.92" gives 433.92, while "433.92 MHz" or an
// empty box raises ValueError because from_chars stops short of the end.
double Frequency(const Document& settings, const char* box) {
  const std::string& text = settings.panel().Get(box).text;
  double mhz = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mhz);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw py::value_error(std::string(box) + " holds \"" + text + "\", no frequency");
  }
  return mhz;
}

// Adds to RegisterByKey a refusal of every register that HoldsValue rejects.
const RegisterDesc& RegisterNamed(const py::handle& key) {
  const RegisterDesc* r = &RegisterByKey(key);
  if (!HoldsValue(*r)) {
    throw py::key_error("register " + RegisterId(*r) +
                        " holds no value of its own (a page window, or bytes kept in boxes)");
  }
  return *r;
}

// Keeps RegisterTable's order; keys, items, __iter__, __repr__ and the HTML table all share this
// order.
std::vector<const RegisterDesc*> ValueRegisters() {
  std::vector<const RegisterDesc*> out;
  for (const RegisterDesc& r : RegisterTable()) {
    if (HoldsValue(r)) out.push_back(&r);
  }
  return out;
}

// settings.registers: the register values by address or id, read-only; the fields set them.
struct Registers {
  // Holding the Python Settings object keeps the Document alive, so the raw pointer below stays
  // valid for as long as the view lives.
  py::object owner;  // the Settings, kept alive
  const Document* settings;

  // Reads the panel image at each call, so the view reflects later edits made through the fields.
  int32_t Get(const py::handle& key) const {
    return RegisterCell(settings->panel().image, RegisterNamed(key));
  }
};

py::list RegisterIds() {
  py::list ids;
  for (const RegisterDesc* r : ValueRegisters()) ids.append(py::str(RegisterId(*r)));
  return ids;
}

py::dict Fields(const Document& settings, const std::string& id) {
  // Looks the id up first, so an unknown id raises KeyError before any snapshot is taken.
  const RegisterDesc* r = FindRegisterById(id);
  if (r == nullptr) throw py::key_error("unknown register \"" + id + "\"");
  std::vector<FieldRow> rows = FieldRows(TakeSnapshot(settings.panel()));
  // Keeps only the rows of this register, so a shared name is counted within the register alone.
  std::erase_if(rows, [r](const FieldRow& row) { return row.reg != r; });
  py::dict out;
  for (const FieldRow& row : rows) {
    // When two rows of the register have the same short name, both are keyed by their control
    // names instead, so neither row overwrites the other in the dict.
    const bool shared = std::count_if(rows.begin(), rows.end(), [&](const FieldRow& other) {
                          return other.name == row.name;
                        }) > 1;
    out[py::str(shared ? row.control : row.name)] = py::int_(row.value);
  }
  return out;
}

std::string SettingsHtml(const Document& settings) {
  std::vector<std::vector<std::string>> rows;
  // One row per register in list order, with columns id, caption (converted to UTF-8) and the
  // value as RegisterValueText formats it.
  for (const RegisterDesc* r : ValueRegisters()) {
    rows.push_back({RegisterId(*r), Utf8FromLatin1(r->listCaption),
                    RegisterValueText(*r, RegisterCell(settings.panel().image, *r))});
  }
  return HtmlTable({"register", "caption", "value"}, rows);
}

}  // namespace

void BindSettings(py::module_& m) {
  py::class_<Registers>(m, "Registers",
                        "The register values of a Settings, by address (0x00-0x0F) or by id\n"
                        "(\"0A\", \"PA0E\", \"PB03\"), as `rfreg-cli show --json` lists them.\n"
                        "Read-only: a register changes through its fields.")
      .def("__getitem__", &Registers::Get, py::arg("register"))
      .def("__len__", [](const Registers&) { return ValueRegisters().size(); })
      .def("__contains__",
           [](const Registers& self, const py::handle& key) {
             // Reuses Get, so a key that is unknown or that holds no value of its own counts as
             // absent; any exception other than KeyError passes through.
             try {
               static_cast<void>(self.Get(key));
               return true;
             } catch (const py::key_error&) {
               return false;
             }
           })
      .def("__iter__", [](const Registers&) { return py::iter(RegisterIds()); })
      .def(
          "keys", [](const Registers&) { return RegisterIds(); },
          "The register ids, in list order.")
      .def(
          "items",
          [](const Registers& self) {
            py::list items;
            for (const RegisterDesc* r : ValueRegisters()) {
              items.append(py::make_tuple(py::str(RegisterId(*r)),
                                          RegisterCell(self.settings->panel().image, *r)));
            }
            return items;
          },
          "(id, value) pairs, in list order.")
      .def("__repr__", [](const Registers& self) {
        std::string out = "{";
        for (const RegisterDesc* r : ValueRegisters()) {
          // out.size() > 1 becomes true once anything beyond "{" has been written, so ", " comes
          // before every entry except the first.
          out += (out.size() > 1 ? ", '" : "'") + RegisterId(*r) +
                 "': " + RegisterValueText(*r, RegisterCell(self.settings->panel().image, *r));
        }
        return out + "}";
      });

  py::class_<Document>(m, "Settings", R"(One set of register settings, as the window holds them.

Settings() gives the start-up settings; Settings.open(path) reads a .cfg file as
File > Open does. Edit a control by its name or a field as REG.FIELD, exactly as
`rfreg-cli set` takes them:

    s["Text_SDR"] = 7          # a box: its text as typed (an int is written out)
    s["0A.ETH"] = 5            # a field of a register
    s["Check_PLL4_15"] = True  # a check box: True/False or 1/0
    s["Combo_RX1_7"] = "..."   # a combo box: option position or unique option text

Every edit runs the same rule as the window (the register values follow); an unknown
name raises KeyError, a value the control does not take raises ValueError.)")
      .def(py::init<>(), "The start-up settings.")
      .def_static(
          "open",
          [](const std::string& path) {
            // Returned as unique_ptr so that pybind11 owns the new Document; if Open fails, the
            // Document is destroyed as RaiseFileError unwinds.
            auto settings = std::make_unique<Document>();
            std::string error;
            if (!settings->Open(path, &error)) RaiseFileError(error);
            return settings;
          },
          py::arg("path"),
          "Reads a .cfg settings file as File > Open does; rfreg.FileError when it cannot.")
      .def(
          "copy",
          [](const Document& self) {
            auto copy = std::make_unique<Document>();
            // Copies through a panel Snapshot restored into a fresh Document, so later edits to
            // either object do not affect the other.
            copy->panel().Restore(self.panel().Snapshot());
            return copy;
          },
          "An independent copy of these settings.")
      .def(
          "__getitem__",
          [](const Document& self, const std::string& name) {
            // Targets raises KeyError for an unknown name before Value reads anything.
            return Value(self, Targets(self, name));
          },
          py::arg("name"),
          "The value of a control or REG.FIELD: a number for check boxes, combo boxes (the\n"
          "option position) and field boxes; the text of the other boxes.")
      .def("__setitem__", &SetValue, py::arg("name"), py::arg("value"),
           "Edits a control or REG.FIELD as a user would; see the class help.")
      .def(
          "keys",
          [](const Document& self) {
            py::list names;
            // Control ids run from 0 to ControlCount-1, and names are given in that order.
            for (int id = 0; id < self.panel().ControlCount(); ++id)
              names.append(FromLatin1(self.panel().At(id).name));
            return names;
          },
          "The names of every control.")
      .def_property(
          "crystal_mhz", [](const Document& self) { return Frequency(self, "crystal_freq_0"); },
          [](Document& self, double mhz) { SetValue(self, "crystal_freq_0", py::float_(mhz)); },
          "The calculator's crystal frequency, MHz (the fractional-N column's box).")
      .def_property(
          "compare_mhz", [](const Document& self) { return Frequency(self, "compare_freq_0"); },
          [](Document& self, double mhz) { SetValue(self, "compare_freq_0", py::float_(mhz)); },
          "The calculator's compare frequency, MHz.")
      .def_property(
          "rf_mhz", [](const Document& self) { return Frequency(self, "RF_freq_0"); },
          [](Document& self, double mhz) { SetValue(self, "RF_freq_0", py::float_(mhz)); },
          "The calculator's RF frequency, MHz: setting it runs the calculator as typing it\n"
          "into the window's box does, and Init. RF calibrates at it.")
      .def_property_readonly(
          "labels",
          [](const Document& self) {
            py::dict labels;
            // One key for each entry of kPanelLabels, each value decoded from Latin-1.
            for (const char* label : kPanelLabels)
              labels[label] = FromLatin1(self.panel().Label(label));
            return labels;
          },
          "The calculator's and the FIFO's labels, as `rfreg-cli show --json` gives them.")
      .def_property_readonly(
          "registers",
          [](const py::object& self) {
            // Takes self as a py::object so the view can keep the Settings alive as its owner.
            return Registers{self, &self.cast<const Document&>()};
          },
          "The register values (see rfreg.Registers).")
      .def_property_readonly(
          "dirty", [](const Document& self) { return self.panel().ConfigDirty != 0; },
          "True when the settings changed since they were made, opened or saved.")
      .def("fields", &Fields, py::arg("register"),
           "The fields of a register (\"0A\", \"PA0E\") and their values, by the short names\n"
           "REG.FIELD edits use.")
      .def(
          "save",
          [](Document& self, const std::string& path) {
            std::string error;
            // A write failure becomes rfreg.FileError carrying WriteConfigFile's message.
            if (!WriteConfigFile(self.panel(), path, &error)) RaiseFileError(error);
          },
          py::arg("path"),
          "Writes a .cfg file, the same bytes as the window and `rfreg-cli set` write;\n"
          "rfreg.FileError when it cannot (the file is then left as it was).")
      .def(
          "diff",
          [](const Document& self, const Document& other) {
            // Both sides are snapshotted, and the same snapshots go to Compare and ComparisonJson.
            const Snapshot a = TakeSnapshot(self.panel());
            const Snapshot b = TakeSnapshot(other.panel());
            // The comparison's JSON text is parsed as ordered_json, so its key order carries over
            // into the returned dict.
            return ToPython(nlohmann::ordered_json::parse(ComparisonJson(Compare(a, b), a, b)));
          },
          py::arg("other"),
          "The registers and controls in which `other` differs, as `rfreg-cli diff --json`\n"
          "gives them.")
      .def(
          "export",
          [](const Document& self, const std::string& format) {
            const std::optional<ExportFormat> f = ExportFormatNamed(format);
            // ExportFormatNamed gives nothing for an unknown name, and that becomes ValueError.
            if (!f) throw py::value_error("no export format \"" + format + "\" (c, json or csv)");
            return py::str(ExportText(TakeSnapshot(self.panel()), *f));
          },
          py::arg("format"),
          "The settings for other programs, as `rfreg-cli export --format` writes them:\n"
          "\"c\" (a C header for firmware), \"json\" or \"csv\".")
      .def("_repr_html_", &SettingsHtml)
      .def("__repr__", [](const Document& self) {
        // The caption label is converted from Latin-1 to UTF-8 for the repr.
        return "<rfreg.Settings " + Utf8FromLatin1(self.panel().Label("caption")) + ">";
      });
}

}  // namespace rfreg::python
