// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-sim: a simulated evaluation board on a pseudo-terminal.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "rfreg/version.h"
#include "sim/options.h"
#include "sim/pty_server.h"

namespace {

// A bad option value found after parsing ends the program here, with exit status 2 and one line on
// stderr.
int Fail(const std::string& message) {
  std::cerr << "rfreg-sim: " << message << "\n";
  return 2;
}

}  // namespace

// Parsing runs in two stages: CLI11 fills plain fields and strings, then the sim parsers check the
// texts whose form CLI11 cannot. Any failure stops before a pty is opened.
int main(int argc, char** argv) {
  CLI::App app{
      "Simulated rfreg evaluation board on a pseudo-terminal.\n"
      "Prints the pty path on its first line and serves until SIGINT or SIGTERM."};
  app.set_version_flag("--version", rfreg::VersionText("rfreg-sim"),
                       "Show the version and the licence");
  app.footer(rfreg::kLicenceLine);

  sim::ServerOptions server;
  // Read as a negation and stored as server.pace once parsing is done.
  bool noPace = false;
  std::vector<std::string> faults;
  std::string calFail, id, rxFifoFile, airName, latency;
  app.add_option("--link", server.linkPath, "Make PATH a symbolic link to the pty")
      ->option_text("PATH");
  app.add_option("--baud", server.baud, "Pace bytes at N baud, 10 bits a byte")
      ->option_text("N")
      ->default_val(57600)
      ->check(CLI::PositiveNumber);
  app.add_flag("--no-pace", noPace,
               "Send each reply whole once its frame is in, without line-speed pacing");
  // Outranks both pacing choices: the serving loop picks no pacing when this is set, whatever
  // --no-pace says.
  app.add_flag("--unpaced", server.unpaced,
               "Answer as soon as a frame is complete, whatever its length, the reply\n"
               "written whole: a board with no UART in the path (USB CDC), which\n"
               "ignores the baud rate");
  // Kept as text and parsed after CLI11, since ParseLatency checks MS and JITTER each against its
  // own range.
  app.add_option("--latency", latency,
                 "Hold replies as a USB serial adapter's latency timer does: bytes from\n"
                 "the board reach the client at the timer's ticks, every MS ms (1..255),\n"
                 "each tick late by a random 0..JITTER ms, or at once when 62 bytes\n"
                 "wait. Frames to the board are not held. With the pacing above or\n"
                 "--unpaced")
      ->option_text("MS[:JITTER]");
  // Repeatable; faults and bit flips both arrive here and are told apart by the flip= prefix after
  // parsing.
  app.add_option("--fault", faults,
                 "Inject a fault: KIND:CMD[:N] (repeatable), N the nth matching frame,\n"
                 "CMD T|D|S0|S1|S2|WS|WC|RC|WB|RB|RI|RH|WI|WH|F|WF|RF|*, KIND one of\n"
                 "  silent    no reply, frame not carried out\n"
                 "  nak       '$', 21, CR; frame not carried out\n"
                 "  short     only '$'\n"
                 "  garbage   the reply with '?' for its '$'\n"
                 "  crlf      the reply ends with CR LF\n"
                 "  echo      the frame comes back before the reply\n"
                 "  late=MS   the reply MS ms after the frame\n"
                 "  split=MS  the reply's first half at once, the rest MS ms after the frame\n"
                 "  flood=MS  noise (0x55, 4 bytes a ms) for MS ms instead of the reply\n"
                 "  dup=MS    the reply, and a copy of it MS ms after the frame\n"
                 "All but silent and nak carry the frame out.\n"
                 "Or flip=REG:BIT: every write that reaches register REG (00..0F, PA00..PA0F,\n"
                 "PB00..PB14) lands with bit BIT inverted, so a later read differs from what\n"
                 "was written (on a byte page BIT counts from the last byte's LSB); the\n"
                 "trace notes the frame as (flip=REG:BIT).")
      ->option_text("KIND:CMD[:N]|flip=REG:BIT");
  app.add_option("--disconnect-after", server.board.disconnectAfter, "Close the pty after N frames")
      ->option_text("N")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--cal-fail", calFail,
                 "Calibrations that fail: a list of fb, vc, vb, vb@IP (the VCO bank only\n"
                 "at LO integer part IP)")
      ->option_text("LIST");
  app.add_flag("--live-status", server.board.liveStatus,
               "Let measured status fields move: ADC noise, an RSSI that follows the\n"
               "strobe state, a wandering RC oscillator count");
  app.add_option("--trace", server.traceFile,
                 "Write a timestamped line per frame and reply to FILE")
      ->option_text("FILE");
  app.add_option("--id", id, "The chip's ID code, 2 to 16 hex digits, high byte first")
      ->option_text("HEX");
  app.add_option("--rx-fifo", rxFifoFile, "RX FIFO contents, one hex byte a line")
      ->option_text("FILE");
  // Kept so the --air-* options can require --air, and so the join below can test whether --air
  // was given rather than whether its name is empty.
  CLI::Option* air =
      app.add_option("--air", airName,
                     "Join the simulated air NAME, shared with every rfreg-sim of this user on\n"
                     "this machine started with the same NAME: in FIFO mode a TX strobe sends\n"
                     "the TX FIFO as a packet, which a board listening (RX strobe) with the same\n"
                     "frequency, data rate, ID code, FIFO length, CRC and FEC receives")
          ->option_text("NAME");
  app.add_option("--air-loss", server.board.air.loss, "Lose packets heard with chance P")
      ->option_text("P")
      ->check(CLI::Range(0.0, 1.0))
      ->needs(air);
  app.add_option("--air-ber", server.board.air.ber,
                 "Flip each payload and CRC bit heard with chance B")
      ->option_text("B")
      ->check(CLI::Range(0.0, 1.0))
      ->needs(air);
  // The range keeps the reading within a byte: -135 dBm gives 2*0 = 0 and -7.5 dBm gives 2*127.5 =
  // 255.
  app.add_option("--air-rssi", server.board.air.rssiDbm,
                 "The level packets are heard at, in dBm (default -90); RSSI reading\n"
                 "2 * (DBM + 135) in ADC[7:0] of 0x0C, +-3 dB of noise under --live-status")
      ->option_text("DBM")
      ->check(CLI::Range(-135.0, -7.5))
      ->needs(air);
  app.add_option("--air-seed", server.board.air.seed,
                 "Seed of the losses, bit errors and RSSI noise, for a run that repeats")
      ->option_text("N")
      ->needs(air);
  // On a parse error, --help or --version this returns from main with CLI11's exit code; nothing
  // below runs.
  CLI11_PARSE(app, argc, argv);

  // Without --no-pace reply bytes leave one byte time apart; with it, frames stay paced and each
  // reply leaves whole.
  server.pace = !noPace;
  std::string error;
  if (!latency.empty()) {
    server.latency = sim::ParseLatency(latency, error);
    if (!server.latency) return Fail(error);
  }
  // A flip= entry goes to the board's flips, any other to its faults, each list in the order
  // given.
  for (const auto& text : faults) {
    if (sim::IsFlip(text)) {
      auto flip = sim::ParseFlip(text, error);
      if (!flip) return Fail(error);
      server.board.flips.push_back(*flip);
      continue;
    }
    auto fault = sim::ParseFault(text, error);
    if (!fault) return Fail(error);
    server.board.faults.push_back(*fault);
  }
  // ParseCalFail sets the fail flags straight in the board options, so an error can leave some
  // set, but the program ends then.
  if (!calFail.empty() && !sim::ParseCalFail(calFail, server.board, error)) return Fail(error);
  // The ID is stored padded with zero bytes to the chip's full length.
  if (!id.empty()) {
    auto bytes = sim::ParseId(id, error);
    if (!bytes) return Fail(error);
    server.board.id = *bytes;
  }
  if (!rxFifoFile.empty()) {
    // A file that cannot be opened is reported before parsing; parse errors carry the file name in
    // front.
    std::ifstream in(rxFifoFile);
    if (!in) return Fail("cannot read " + rxFifoFile);
    std::stringstream text;
    // Reads the whole file at once, so ParseFifoText sees every line together.
    text << in.rdbuf();
    auto bytes = sim::ParseFifoText(text.str(), error);
    if (!bytes) return Fail(rxFifoFile + ": " + error);
    server.board.rxFifo = *bytes;
  }

  // An empty name is refused as any bad one: taken as no --air, the board would miss
  // every packet without a word.
  if (air->count() > 0) {
    // A failed join ends the program; on success the result is kept in the board options.
    server.board.air.link = sim::JoinNamedAir(airName, error);
    if (!server.board.air.link) return Fail(error);
  }

  // Done before Start creates the serving thread, so that thread inherits the blocked mask and
  // SIGINT and SIGTERM are only taken by the sigwait below instead of ending the process.
  sim::BlockStopSignals();
  sim::PtyServer pty(server);
  if (!pty.Start()) return Fail(pty.Error());
  // endl flushes, so a process reading the first line of output gets the path as soon as the pty
  // is ready.
  std::cout << pty.SlavePath() << std::endl;

  sim::WaitForStopSignal();
  // Stop wakes the serving thread through its pipe, joins it, closes the pty and removes the
  // --link only while it still points at this pty.
  pty.Stop();
  return 0;
}
