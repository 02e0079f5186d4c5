// SPDX-License-Identifier: GPL-3.0-or-later
// `read-all` and `verify FILE`: the whole Read list read back, and compared with the
// settings.
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/board_run.h"
#include "cli/chip_view_commands.h"
#include "cli/read_reports.h"
#include "export/board_json.h"

namespace rfreg::cli {
namespace {

// Each row becomes its register id, in the rows' order; with no rows the result is an empty array
// rather than null, so "failed" is always an array a script can loop over.
nlohmann::ordered_json Ids(std::span<const RegisterDesc* const> rows) {
  nlohmann::ordered_json ids = nlohmann::ordered_json::array();
  for (const RegisterDesc* r : rows) ids.push_back(RegisterId(*r));
  return ids;
}

// {"registers":[{"register":"00","value":32,"fields":{...}},...],"failed":["0B"]}
nlohmann::ordered_json ReadAllJson(const ReadAllOutcome& o) {
  // One entry per reading in o.read, each built by RowReadJson from the reading's register, word
  // and bytes.
  nlohmann::ordered_json registers = nlohmann::ordered_json::array();
  for (const RowReading& reading : o.read)
    registers.push_back(RowReadJson(*reading.reg, reading.word, reading.bytes));
  return {{"registers", std::move(registers)}, {"failed", Ids(o.failed)}};
}

// {"matches":false,"failed":[],"differing":[{"register":"00","image":32,"chip":1056,
//  "fields":[{"field":"SDR[6:0]","image":0,"chip":2,"image_text":"0 [0000000]",
//  "chip_text":"2 [0000010]"}]}]}; a byte-string page has its bytes as "image" and
//  "chip", and a field a byte: {"field":"b[7:0]","image":0,"chip":1,...}.
nlohmann::ordered_json VerifyJson(const VerifyOutcome& o) {
  // Turns a byte-string page's bytes into a JSON array of numbers, so the bytes 1, 2 become [1,2]
  // rather than a string.
  const auto bytes = [](const std::vector<uint8_t>& v) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (uint8_t b : v) array.push_back(b);
    return array;
  };
  nlohmann::ordered_json differing = nlohmann::ordered_json::array();
  for (const RegisterMismatch& m : o.differing) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const FieldDifference& d : m.fields) {
      fields.push_back({{"field", FieldTag(*d.field)},
                        {"image", d.image},
                        {"chip", d.chip},
                        {"image_text", DecodedField(*d.field, d.image)},
                        {"chip_text", DecodedField(*d.field, d.chip)}});
    }
    // Byte differences go into the same "fields" array as field differences, so a script reads
    // both alike; only their tags tell them apart.
    for (const ByteDifference& d : m.bytes) {
      fields.push_back({{"field", ByteTag(d)},
                        {"image", d.image},
                        {"chip", d.chip},
                        {"image_text", DecodedByte(d.image)},
                        {"chip_text", DecodedByte(d.chip)}});
    }
    // A register counts as a byte-string page when its image bytes are not empty. Then "image" and
    // "chip" are byte arrays; otherwise they are the two words.
    const bool byteString = !m.imageBytes.empty();
    differing.push_back(
        {{"register", RegisterId(*m.reg)},
         {"image", byteString ? bytes(m.imageBytes) : nlohmann::ordered_json(m.image)},
         {"chip", byteString ? bytes(m.chipBytes) : nlohmann::ordered_json(m.chip)},
         {"fields", std::move(fields)}});
  }
  // "matches" is o.Matches(), and the failed reads come from the Read All held inside the verify
  // outcome.
  return {{"matches", o.Matches()},
          {"failed", Ids(o.readAll.failed)},
          {"differing", std::move(differing)}};
}

struct CheckArgs {
  BoardArgs board;
  std::string file;  // verify: the settings the chip should hold
};

// Shared set-up of read-all and verify. No --config option is added, because verify fills the
// config from FILE instead.
CLI::App* CheckCommand(CLI::App& app, const Command& command, CheckArgs& args) {
  CLI::App* cmd = app.add_subcommand(std::string(command.cli), std::string(command.help));
  AddBoardOptions(*cmd, args.board, false);
  // The data read back joins the board's object, as `read --json` has it.
  args.board.reportBeside = true;
  return cmd;
}

}  // namespace

void AddReadAllCommand(CLI::App& app, Context& ctx, const Command& command) {
  // The callback captures this shared pointer, so the parsed values outlive this function until
  // the command runs.
  auto args = std::make_shared<CheckArgs>();
  CLI::App* cmd = CheckCommand(app, command, *args);
  // Only the address of the command row is kept, so the row must live as long as the app parses
  // and runs commands.
  cmd->callback([&ctx, args, row = &command] {
    RunBoardCommand(
        ctx, args->board, nullptr, [row](Operations& ops) { ops.Run(*row); },
        [](Operations& ops) { return ReadAllJson(ops.LastReadAll()); });
  });
}

void AddVerifyCommand(CLI::App& app, Context& ctx, const Command& command) {
  auto args = std::make_shared<CheckArgs>();
  CLI::App* cmd = CheckCommand(app, command, *args);
  cmd->add_option("FILE", args->file, "settings file the chip should hold (as `show` reads it)")
      ->required();
  cmd->callback([&ctx, args, row = &command] {
    // FILE becomes the board's settings file, so the session loads it as the settings that the
    // verify operation compares with the chip.
    args->board.config = args->file;
    RunBoardCommand(
        ctx, args->board, nullptr, [row](Operations& ops) { ops.Run(*row); },
        [](Operations& ops) { return VerifyJson(ops.LastVerify()); });
  });
}

}  // namespace rfreg::cli
