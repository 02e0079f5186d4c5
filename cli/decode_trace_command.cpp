// SPDX-License-Identifier: GPL-3.0-or-later
// decode-trace: a trace file of rfreg-cli or rfreg-sim, one exchange a line in words.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/settings_io.h"
#include "cli/subcommands.h"
#include "ops/trace_file.h"
#include "trace/trace_line.h"

namespace rfreg::cli {
namespace {

struct DecodeArgs {
  std::string file;
  bool json = false;
};

// "-" stands for no bytes, so a text line keeps all its columns when an exchange has no frame or
// no reply.
std::string BytesText(const Bytes& bytes) {
  return bytes.empty() ? "-" : trace::TraceBytes(bytes.data(), bytes.size());
}

// An empty text becomes JSON null; for example, an exchange with no register gives "register":
// null.
nlohmann::ordered_json OrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

void PrintJson(const Exchange& e) {
  const bool discarded = e.kind == ReplyKind::Discarded;
  // time_ms is the send time's count divided by 1000 in floating point, so the fraction is kept.
  // Discarded bytes get a null frame, and "reply_bytes" is null when no reply time was recorded.
  const nlohmann::ordered_json object = {
      {"time_ms", static_cast<double>(e.sentAt.count()) / 1000},
      {"frame", discarded ? nullptr : nlohmann::ordered_json(BytesText(e.frame))},
      {"reply_bytes", e.replyAt ? nlohmann::ordered_json(BytesText(e.reply)) : nullptr},
      {"command", OrNull(e.command)},
      {"register", OrNull(e.reg)},
      {"value", OrNull(e.value)},
      {"reply", ReplyKey(e.kind)},
      {"words", ExchangeWords(e)},
  };
  std::cout << object.dump() << "\n";
}

// "1.0  $WC050024\x0D  $\x06\x0D  write [05] PLL V = 0x0024  ack"
void PrintLine(const Exchange& e) {
  std::string line = TimeText(e.sentAt) + "  " + BytesText(e.frame) + "  " + BytesText(e.reply) +
                     "  " + ExchangeWords(e);
  // Reply words are added only for replies that are not data and that have words, such as "ack" in
  // the example line.
  if (e.kind != ReplyKind::Data && !ReplyWords(e.kind).empty()) {
    line += "  ";
    line += ReplyWords(e.kind);
  }
  std::cout << line << "\n";
}

}  // namespace

void AddDecodeTraceCommand(CLI::App& app, Context& ctx) {
  auto args = std::make_shared<DecodeArgs>();
  CLI::App* command = app.add_subcommand(
      "decode-trace",
      "put the exchanges of a trace file (--trace of rfreg-cli or rfreg-sim) into words");
  command->add_option("FILE", args->file, "trace file")->required();
  command->add_flag("--json", args->json, "one JSON object per exchange");
  command->callback([&ctx, args] {
    std::vector<Exchange> exchanges;
    std::string error;
    // A trace that cannot be read prints nothing and fails the command with the reader's error.
    if (!ReadTraceFile(args->file, exchanges, &error)) {
      Fail(ctx, error);
      return;
    }
    // One output line per exchange, in the order the file gave them.
    for (const Exchange& e : exchanges) args->json ? PrintJson(e) : PrintLine(e);
  });
}

}  // namespace rfreg::cli
