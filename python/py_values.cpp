// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/py_values.h"

namespace py = pybind11;

namespace rfreg::python {
namespace {

// Looks the name up on the imported rfreg module at each call, so the exception and record types
// it names must be attributes of that module.
py::object ModuleAttr(const char* name) {
  return py::module_::import("rfreg").attr(name);
}

// Sets the Python error indicator to this exact instance, then throws error_already_set so that
// pybind11 passes the same object on to the Python caller.
[[noreturn]] void Raise(const py::object& type, const py::object& instance) {
  PyErr_SetObject(type.ptr(), instance.ptr());
  throw py::error_already_set();
}

}  // namespace

// Converts each JSON kind to its Python counterpart, recursing into arrays and objects;
// ordered_json keeps insertion order and dicts keep it too, so keys arrive in the core's order.
py::object ToPython(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return py::none();
    case nlohmann::json::value_t::boolean:
      return py::bool_(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
      // Signed and unsigned are kept apart, so a value above INT64_MAX still arrives unchanged as
      // a Python int.
      return py::int_(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return py::int_(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
      return py::float_(value.get<double>());
    case nlohmann::json::value_t::string:
      return py::str(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      py::list list;
      for (const auto& item : value) list.append(ToPython(item));
      return list;
    }
    case nlohmann::json::value_t::object: {
      py::dict dict;
      for (const auto& [key, item] : value.items()) dict[py::str(key)] = ToPython(item);
      return dict;
    }
    // Binary is the only kind that leaves the switch; it falls through to the bytes return below.
    case nlohmann::json::value_t::binary:
      break;
  }
  return py::bytes(reinterpret_cast<const char*>(value.get_binary().data()),
                   value.get_binary().size());
}

// Latin-1 maps each byte to the code point of the same value, so any byte content decodes; for
// example, byte 0xE9 becomes U+00E9.
py::str FromLatin1(const std::string& text) {
  PyObject* decoded =
      PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
  if (decoded == nullptr) throw py::error_already_set();
  // reinterpret_steal takes over the new reference that PyUnicode_DecodeLatin1 returned, without
  // adding another.
  return py::reinterpret_steal<py::str>(decoded);
}

std::string ToLatin1(const py::str& text) {
  // Encoding fails for any code point above U+00FF and leaves a Python error pending.
  PyObject* encoded = PyUnicode_AsLatin1String(text.ptr());
  if (encoded == nullptr) {
    // The pending UnicodeEncodeError is cleared, so the ValueError thrown next is the one Python
    // sees.
    PyErr_Clear();
    throw py::value_error("\"" + text.cast<std::string>() +
                          "\" holds a character that a settings file cannot hold");
  }
  return py::reinterpret_steal<py::bytes>(encoded).cast<std::string>();
}

py::object Wrap(const char* type, const nlohmann::ordered_json& data) {
  return ModuleAttr(type)(ToPython(data));
}

// Builds BoardError with the message as its positional argument and the rest as keywords; every
// text goes through FromLatin1.
void RaiseBoardError(const BoardFailure& f) {
  const py::object type = ModuleAttr("BoardError");
  py::object frame = py::none();
  // frame stays None when no frame was sent.
  if (f.frame) frame = FromLatin1(*f.frame);
  // A null summary becomes None instead of going through ToPython.
  const py::object summary = f.summary.is_null() ? py::object(py::none()) : ToPython(f.summary);
  Raise(type,
        type(FromLatin1(f.message), py::arg("command") = f.command, py::arg("frame") = frame,
             py::arg("reason") = FromLatin1(f.reason), py::arg("status") = FromLatin1(f.status),
             py::arg("log") = FromLatin1(f.log), py::arg("summary") = summary));
}

void RaiseFileError(const std::string& message) {
  const py::object type = ModuleAttr("FileError");
  Raise(type, type(FromLatin1(message)));
}

// Integers resolve only in 0..0x0F and only within the Main group; strings go by register id; any
// other key type falls through to the KeyError.
const RegisterDesc& RegisterByKey(const py::handle& key) {
  const RegisterDesc* r = nullptr;
  if (py::isinstance<py::int_>(key)) {
    const int address = key.cast<int>();
    if (address >= 0 && address <= 0x0F) r = FindRegister(Group::Main, address);
  } else if (py::isinstance<py::str>(key)) {
    r = FindRegisterById(key.cast<std::string>());
  }
  if (r == nullptr) {
    // The KeyError quotes repr(key), so both 0x10 and "0x10" show up as given.
    throw py::key_error("unknown register " + py::repr(key).cast<std::string>() +
                        " (0x00-0x0F, or \"00\"-\"0F\", \"PA00\"-\"PA0F\", \"PB00\"-\"PB14\")");
  }
  return *r;
}

}  // namespace rfreg::python
