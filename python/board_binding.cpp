// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "ops/calibration.h"
#include "python/board.h"
#include "python/py_values.h"
#include "python/settings_binding.h"

namespace py = pybind11;

namespace rfreg::python {
namespace {

// A register by its id ("0E", "PA03") or main address (0x0E), as `rfreg-cli read`
// and `write` take it; ValueError for a row with "----" in that list.
const RegisterDesc& ListRow(const py::handle& key, bool write) {
  // The key is resolved before any flag is checked, and the flag chosen depends on `write`. So a
  // register whose readable flag is false still passes for a write if it is writable. The refusal
  // names the register as RegisterId prints it.
  const RegisterDesc* r = &RegisterByKey(key);
  if (!(write ? r->writable : r->readable)) {
    const std::string list = write ? "write" : "read";
    throw py::value_error("register " + RegisterId(*r) + " cannot be " +
                          (write ? "written" : "read") + " (\"----\" in the " + list + " list)");
  }
  return *r;
}

// The command table is scanned in order, and the first strobe row that matches is returned. A row
// matches when the lowered argument equals its cli name, or when the argument as given equals its
// caption. So only the cli spelling matches in any case.
const Command& StrobeNamed(const std::string& name) {
  std::string lower = name;
  // std::tolower on a negative char is undefined behaviour, so each byte goes through unsigned
  // char first. That keeps bytes above 0x7F in the range tolower accepts.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only strobe rows are added here. When nothing matches, the ValueError lists every strobe
  // caption, comma-separated, in table order.
  std::string names;
  for (const Command& c : Commands()) {
    if (c.kind != CommandKind::Strobe) continue;
    if (c.cli == lower || c.caption == name) return c;
    names += (names.empty() ? "" : ", ") + std::string(c.caption);
  }
  throw py::value_error("no strobe \"" + name + "\" (" + names + ")");
}

// py::bytes copies the buffer with its explicit length, so zero bytes inside the data are kept.
// The char cast only changes the pointer type; it does not convert the data.
py::bytes PyBytes(const std::vector<uint8_t>& data) {
  return py::bytes(reinterpret_cast<const char*>(data.data()), data.size());
}

}  // namespace

// The Board methods hand back JSON. Results go to Python through ToPython or Wrap with a record
// type name. Register keys and strobe names are checked here, before the Board is called, so those
// ValueErrors come without touching the link.
void BindBoard(py::module_& m) {
  py::class_<Board>(m, "Board", R"(An evaluation board, reached on a port.

Board(port) opens the port and greets the board as Auto Scan does: a serial port
("/dev/ttyUSB0", "ttyUSB0", or the pty of rfreg-sim), a port served over the network
("tcp://HOST:PORT", "rfc2217://HOST:PORT"), or "sim", a simulated board in this
process. rfreg.BoardError when no board answers. trace=FILE writes every frame and
reply to FILE, as rfreg-cli --trace does.

The commands are rfreg-cli's, with its results as dicts (the keys of its --json
output). A command that the board refuses or does not answer raises
rfreg.BoardError, naming the command, the frame that failed and why. While a command
waits for the board, other Python threads run; a Board serves one thread at a time
and raises RuntimeError when a second thread calls it meanwhile, also to read log,
status_text or connection or to close it (with blocks too). Ctrl+C ends a
command after the exchange in progress and raises KeyboardInterrupt.

Use it as a context manager (with rfreg.Board(port) as b: ...) or call close().)")
      .def(py::init<const std::string&, const std::optional<std::string>&>(), py::arg("port"),
           py::arg("trace") = py::none())
      .def("close", &Board::Close,
           "Closes the port; the board takes no more commands. RuntimeError while a\n"
           "command of another thread runs.")
      .def("__enter__", [](py::object self) { return self; })
      // As close(): a board busy with another thread's command is not closed under it.
      .def("__exit__",
           [](Board& self, const py::args&) {
             // Close raises RuntimeError while another thread's command runs, so the with block
             // ends with that error and the board stays open. Returning false lets an exception
             // raised inside the block propagate.
             self.Close();
             return false;
           })
      .def_property_readonly("port", &Board::Port, "The port the board answered on.")
      .def_property_readonly("closed", &Board::Closed)
      .def_property_readonly(
          "log", [](Board& self) { return FromLatin1(self.Log()); },
          "The log of the last command, as the window's log box shows it (CR LF line ends).")
      .def_property_readonly(
          "status_text", [](Board& self) { return FromLatin1(self.Status()); },
          "The status line after the last command (\"Reset Radio Completed\").")
      .def_property_readonly("connection", &Board::Connection,
                             "\"Board: PORT\", or \"Board lost: PORT\" once the port went away.")
      .def(
          "load_all",
          [](Board& self, const Document& settings) { return ToPython(self.LoadAll(settings)); },
          py::arg("settings"),
          "Load All: writes every register of `settings` and the ID code. Returns the\n"
          "summary (port, ok, status, log, written, failed, first_failed); raises\n"
          "rfreg.BoardError with that summary attached when a register failed.")
      .def(
          "init_rf",
          [](Board& self, const Document& settings) {
            // InitRf raises rfreg.BoardError itself on failure. Only a successful record reaches
            // Wrap.
            return Wrap("CalibrationRecord", self.InitRf(settings));
          },
          py::arg("settings"),
          "Init. RF with `settings`: reset, Load All and the calibrations. Returns the\n"
          "calibration record (the keys of `rfreg-cli init-rf --json`); raises\n"
          "rfreg.BoardError, the record attached, when a calibration or a command failed.")
      .def(
          "sweep",
          [](Board& self, const Document& settings, double start, double stop, double step) {
            // SweepFrequencies validates start, stop and step and fills `error` when it refuses.
            // That is turned into ValueError before Sweep is called, so a bad plan sends no frame.
            std::string error;
            const auto plan = SweepFrequencies(start, stop, step, &error);
            if (!plan) throw py::value_error(error);
            // Sweep returns only after every frequency has run. The records are then wrapped one
            // by one into a Python list in sweep order.
            py::list records;
            for (const auto& r : self.Sweep(settings, *plan))
              records.append(Wrap("CalibrationRecord", r));
            return records;
          },
          py::arg("settings"), py::arg("start"), py::arg("stop"), py::arg("step"),
          "Init. RF at every frequency from `start` to `stop` MHz in steps of `step`, as\n"
          "`rfreg-cli sweep` runs it: the list of calibration records. rfreg.BoardError,\n"
          "the records attached, when a run failed.")
      .def(
          "read",
          [](Board& self, const py::object& reg, const Document* settings) {
            // ListRow runs first, so an unreadable or unknown register raises ValueError without
            // taking the board. A settings of None arrives as nullptr, which Read treats as the
            // start-up settings.
            return ToPython(self.Read(ListRow(reg, false), settings));
          },
          py::arg("register"), py::arg("settings") = py::none(),
          "Reads a register back (\"0E\", \"PA03\", or 0x0E): {register, value, fields}\n"
          "with its status fields, or {register, bytes} for a page read as bytes.\n"
          "`settings` as rfreg-cli read --config takes them; the start-up settings without.")
      .def(
          "write",
          [](Board& self, const py::object& reg, const Document& settings) {
            // Checked against the write list before Write. Unlike read, settings are required
            // here, since the value written comes from them.
            self.Write(ListRow(reg, true), settings);
          },
          py::arg("register"), py::arg("settings"),
          "Writes one register of `settings` to the chip, as a click on its Load row.")
      .def(
          "status",
          [](Board& self, const Document* settings) {
            // settings None gives nullptr. ReadStatus then reads with the start-up settings, as
            // the CLI does without --config.
            return Wrap("StatusReading", self.ReadStatus(settings));
          },
          py::arg("settings") = py::none(),
          "Reads every status field: {time_ms, registers: {id: {field: value}}}, as\n"
          "`rfreg-cli status --json` prints one read; time_ms counts from the Board's opening.\n"
          "`settings` as rfreg-cli status --config takes them; the start-up settings without.")
      .def(
          "strobe",
          [](Board& self, const std::string& name) { self.RunCommand(StrobeNamed(name), nullptr); },
          py::arg("name"),
          "Sends a strobe command: Sleep, IDLE, Standby, PLL, RX, TX, D_Sleep_Tri or\n"
          "D_Sleep_high (any case).")
      .def(
          "reset", [](Board& self) { self.RunCommand(CommandOf(CommandId::ResetChip), nullptr); },
          "Resets the chip (Reset IC).")
      .def(
          "tfr", [](Board& self) { self.RunCommand(CommandOf(CommandId::ResetTxFifo), nullptr); },
          "Resets the TX FIFO pointer.")
      .def(
          "rfr", [](Board& self) { self.RunCommand(CommandOf(CommandId::ResetRxFifo), nullptr); },
          "Resets the RX FIFO pointer.")
      .def(
          "id_read",
          [](Board& self, const Document* settings) { return PyBytes(self.IdRead(settings)); },
          py::arg("settings") = py::none(),
          "Reads the ID code: as many bytes as the IDL of `settings` gives (the start-up\n"
          "settings without them), first byte first.")
      .def(
          "id_write",
          [](Board& self, const Document& settings) {
            // The address of `settings` is passed because the ID code written comes from these
            // settings. The strobes and resets above pass nullptr, since they read no settings.
            self.RunCommand(CommandOf(CommandId::WriteId), &settings);
          },
          py::arg("settings"), "Writes the ID code of `settings`.")
      .def(
          "fifo_write",
          [](Board& self, const py::object& data) {
            // A str is always taken as a file path, never as data. So text cannot be sent as bytes
            // through this method.
            if (py::isinstance<py::str>(data)) {
              self.FifoWriteFile(data.cast<std::string>());
              return;
            }
            // Any bytes-like object: bytes, bytearray, a list of numbers.
            PyObject* copied = PyBytes_FromObject(data.ptr());
            if (copied == nullptr) throw py::error_already_set();
            // reinterpret_steal takes over the new reference, so the bytes object is released when
            // the temporary ends. The cast copies its contents into a std::string.
            const std::string bytes = py::reinterpret_steal<py::bytes>(copied).cast<std::string>();
            self.FifoWrite(std::vector<uint8_t>(bytes.begin(), bytes.end()));
          },
          py::arg("data"),
          "Writes the TX FIFO: 64 bytes, or the path of a data file (one hex byte a line,\n"
          "as `rfreg-cli fifo-write` reads it).")
      .def(
          "fifo_read", [](Board& self) { return PyBytes(self.FifoRead()); },
          "Reads the 64 bytes of the RX FIFO.")
      .def("_raise_on_link_thread", &Board::RaiseOnLinkThread, py::arg("what"),
           "For the module's own tests: a command that throws a C++ exception (RuntimeError\n"
           "`what`) on the board's link thread.")
      .def("__repr__", [](const Board& self) {
        // Closed is read from an atomic, so repr works while another thread's command runs and
        // after close.
        return self.Closed() ? std::string("<rfreg.Board closed>")
                             : "<rfreg.Board " + self.Port() + ">";
      });

  // Every argument is checked before Board::LinkTest is called. That way each ValueError here
  // comes before any frame on either board.
  m.def(
      "link_test",
      [](Board& tx, Board& rx, long long packets, const std::optional<py::bytes>& payload,
         const std::optional<long long>& random, const Document* settings,
         const Document* txSettings, const Document* rxSettings) {
        // The range is checked on the long long before the narrowing cast below. For example,
        // 3000000000 raises ValueError instead of wrapping in the int.
        if (packets < 1 || packets > 1000000) {
          throw py::value_error("packets must be 1 to 1000000, not " + std::to_string(packets));
        }
        // When neither payload nor random is given, options keep their default payload, the
        // counting bytes the docstring describes.
        if (payload && random) throw py::value_error("payload and random exclude each other");
        // Either settings for both boards, or tx_settings and rx_settings apart. Mixing the two is
        // refused rather than having one silently override the other.
        if (settings != nullptr && (txSettings != nullptr || rxSettings != nullptr)) {
          throw py::value_error("settings excludes tx_settings and rx_settings");
        }
        LinkTestOptions options;
        options.packets = static_cast<int>(packets);
        if (payload) {
          const std::string bytes = *payload;
          // fileBytes.size() is the upper bound, and an empty payload is refused. A 10-byte
          // payload fills the first 10 entries of fileBytes.
          if (bytes.empty() || bytes.size() > options.fileBytes.size()) {
            throw py::value_error("a payload is 1 to 64 bytes, not " +
                                  std::to_string(bytes.size()));
          }
          options.payload = PayloadKind::File;
          std::copy(bytes.begin(), bytes.end(), options.fileBytes.begin());
        } else if (random) {
          // The range 0 to 0xFFFFFFFF makes the uint32_t cast below exact. For example, 4294967296
          // is refused rather than becoming seed 0.
          if (*random < 0 || *random > 0xFFFFFFFFLL) {
            throw py::value_error("random takes a seed of 0 to 4294967295, not " +
                                  std::to_string(*random));
          }
          options.payload = PayloadKind::Random;
          options.seed = static_cast<uint32_t>(*random);
        }
        // A side without its own settings gets `settings`, which may itself be nullptr, meaning
        // the start-up settings. With only tx_settings=A, tx gets A and rx gets nullptr.
        if (txSettings == nullptr) txSettings = settings;
        if (rxSettings == nullptr) rxSettings = settings;
        return Wrap("LinkTestResult", Board::LinkTest(tx, rx, options, txSettings, rxSettings));
      },
      py::arg("tx"), py::arg("rx"), py::arg("packets") = 100, py::arg("payload") = py::none(),
      py::arg("random") = py::none(), py::arg("settings") = py::none(),
      py::arg("tx_settings") = py::none(), py::arg("rx_settings") = py::none(),
      R"(The link test, as `rfreg-cli link-test` runs it: `packets` packets from the
board `tx` to the board `rx`, counted with their PER (95% interval), BER and RSSI.

Both boards first get their settings by Load All: `settings` for both, or
`tx_settings` and `rx_settings` apart (the start-up settings for one not given); they
must be in FIFO mode with a fixed length, else ValueError before any frame. Each
packet carries the bytes 0, 1, 2, ...; `payload` (bytes, up to 64) sends those
instead, `random` (a seed) new random bytes every packet.

Returns rfreg.LinkTestResult, the keys of `rfreg-cli link-test --json`: sent,
received, crc_errors, damaged, missed, per, per_low, per_high, bit_errors, ber,
rssi_mean, rssi_min, rssi_max and packets (index, result, bit_errors, rssi, ms for
each).
rfreg.BoardError, that result so far attached as `summary`, when a board fails;
Ctrl+C stops the test after the packet in progress with KeyboardInterrupt.)");
}

}  // namespace rfreg::python
