// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/exchange_decode.h"

#include <charconv>

#include "model/fields.h"
#include "ops/commands.h"

namespace rfreg {
namespace {

using std::chrono::microseconds;

constexpr uint8_t kNak = 21;
constexpr char kHex[] = "0123456789ABCDEF";

struct PageGroup {
  Group group;
  std::string_view name;
};
constexpr std::array<PageGroup, 2> kPageGroups{
    {{Group::PageA, "Page A"}, {Group::PageB, "Page B"}}};

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of `count` hex digits at `pos`; nullopt when the text has not that many.
std::optional<int32_t> Digits(std::string_view text, size_t pos, size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int32_t v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const int d = DigitValue(text[i]);
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// "0x" and the digits in upper case; nullopt when one is no hex digit.
std::optional<std::string> HexValue(std::string_view digits) {
  std::string text = "0x";
  for (char c : digits) {
    const int d = DigitValue(c);
    if (d < 0) return std::nullopt;
    text += kHex[d];
  }
  return text;
}

std::string Hex(int32_t v, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) text[static_cast<size_t>(i)] = kHex[v & 0xF];
  return text;
}

std::string Decimal(int v) {
  char buf[12];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// The bits of a page-select field; a field at the top of its register owns every
// bit above it too.
int32_t FieldMask(const FieldDesc& f) {
  int32_t bits = 0;
  Insert(f.runs, -1, [&](const BitRun&) -> int32_t& { return bits; }, TopBits::Own);
  return bits;
}

// The fixed words of the frames without a register or data.
struct PlainFrame {
  std::string_view body;  // between '$' and CR
  std::string_view command;
  std::string_view action;
  size_t replyDigits;
};
constexpr std::array<PlainFrame, 8> kPlainFrames{{
    {"T", "T", "test device", 0},
    {"S0", "S", "reset radio", 0},
    {"S1", "S", "reset TX FIFO pointer", 0},
    {"S2", "S", "reset RX FIFO pointer", 0},
    {"RI", "RI", "read ID (4 bytes)", 8},
    {"RH", "RH", "read ID (8 bytes)", 16},
    {"WF", "WF", "write TX FIFO", 0},
    {"RF", "RF", "read RX FIFO", 0},
}};

bool IsHexText(const Bytes& b, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (DigitValue(static_cast<char>(b[i])) < 0) return false;
  }
  return true;
}

void DecodeReply(Exchange& e) {
  const Bytes& r = e.reply;
  if (e.kind == ReplyKind::Discarded) return;
  // A read's value is what came back; a write's stays what it sent.
  if (e.replyDigits > 0) e.value.clear();
  if (r.empty()) {
    e.kind = ReplyKind::Timeout;
  } else if (r.size() >= 2 && r[0] == '$' && r[1] == kNak) {
    e.kind = ReplyKind::Nak;
  } else if (e.replyDigits == 0) {
    const bool ack = r.size() == 3 && r[0] == '$' && r[1] == BoardProtocol::kAck;
    e.kind = ack ? ReplyKind::Ack : ReplyKind::Bad;
  } else if (r.size() == e.replyDigits + 2 && r[0] == '$' && r.back() == '\r' &&
             IsHexText(r, 1, e.replyDigits)) {
    e.kind = ReplyKind::Data;
    const std::string_view digits(reinterpret_cast<const char*>(r.data()) + 1, e.replyDigits);
    e.value = *HexValue(digits);
  } else {
    e.kind = ReplyKind::Bad;
  }
}

}  // namespace

std::string ExchangeWords(const Exchange& e) {
  if (e.kind == ReplyKind::Discarded) return "late bytes discarded";
  if (e.kind == ReplyKind::Data) return e.action + " \u2192 " + e.value;
  return e.action;
}

std::string_view ReplyWords(ReplyKind kind) {
  static constexpr std::array<std::string_view, 6> kWords{"ack",      "NAK",       "data",
                                                          "time-out", "bad reply", ""};
  return kWords[static_cast<size_t>(kind)];
}

std::string_view ReplyKey(ReplyKind kind) {
  static constexpr std::array<std::string_view, 6> kKeys{"ack",     "nak", "data",
                                                         "timeout", "bad", "discarded"};
  return kKeys[static_cast<size_t>(kind)];
}

std::string TimeText(microseconds at) {
  const long long tenths = at.count() / 100;
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, tenths / 10).ptr;
  return std::string(buf, end) + "." + kHex[tenths % 10];
}

ExchangeUpdate ExchangeDecoder::Add(microseconds at, TraceDirection direction, const Bytes& bytes) {
  if (direction == TraceDirection::Sent) {
    open_ = Exchange{};
    open_.sentAt = at;
    open_.frame = bytes;
    DecodeFrame(open_);
    DecodeReply(open_);
    hasOpen_ = true;
    openRow_ = rows_++;
    return {openRow_, true, open_};
  }
  if (direction == TraceDirection::Received && hasOpen_) {
    if (!open_.replyAt) open_.replyAt = at;
    open_.reply.insert(open_.reply.end(), bytes.begin(), bytes.end());
    DecodeReply(open_);
    return {openRow_, false, open_};
  }
  loose_ = Exchange{};
  loose_.sentAt = at;
  loose_.replyAt = at;
  loose_.reply = bytes;
  loose_.kind = ReplyKind::Discarded;
  return {rows_++, true, loose_};
}

void ExchangeDecoder::DecodeFrame(Exchange& e) {
  const Bytes& f = e.frame;
  e.action = "unknown frame";
  if (f.size() < 3 || f.front() != '$' || f.back() != '\r') return;
  const std::string_view body(reinterpret_cast<const char*>(f.data()) + 1, f.size() - 2);
  for (const PlainFrame& p : kPlainFrames) {
    if (body == p.body) {
      e.command = p.command;
      e.action = p.action;
      e.replyDigits = p.replyDigits;
      return;
    }
  }
  const std::string_view two = body.substr(0, 2);
  if (body.size() == 2 && body[0] == 'D' && DigitValue(body[1]) >= 0) {
    e.command = "D";
    e.action = "set device ID " + Decimal(DigitValue(body[1]));
  } else if (body[0] == 'F' && body.size() >= 2) {
    e.command = "F";
    const int p = DigitValue(body[1]);
    const auto data = HexValue(body.substr(2));
    if (p >= 1 && p <= 4 && body.size() == 34 && data) {
      e.value = *data;
      e.action = "write FIFO packet " + Decimal(p) + " = " + e.value;
    } else if (p >= 5 && p <= 8 && body.size() == 2) {
      e.replyDigits = 32;
      e.action = "read FIFO packet " + Decimal(p);
    }
  } else if (two == "WS") {
    e.command = "WS";
    const auto s = body.size() == 4 ? Digits(body, 2, 2) : std::nullopt;
    if (!s) return;
    const Command* strobe = StrobeCommand(*s);
    e.action = "strobe " + (strobe ? std::string(strobe->caption) : Decimal(*s));
  } else if (two == "WI" || two == "WH") {
    e.command = std::string(two);
    const auto data = HexValue(body.substr(2));
    if (!data || body.size() % 2 != 0 || body.size() == 2) return;
    e.value = *data;
    e.action = "write ID = " + e.value;
  } else if (two == "WC" || two == "RC" || two == "WB" || two == "RB") {
    e.command = std::string(two);
    DecodeRegisterFrame(e, body.substr(2));
  }
}

void ExchangeDecoder::DecodeRegisterFrame(Exchange& e, std::string_view fields) {
  const auto a = Digits(fields, 0, 2);
  if (!a) return;
  // The register behind the address: a page window shows the page last selected.
  const RegisterDesc* r = nullptr;
  for (const PageGroup& g : kPageGroups) {
    const auto& page = page_[static_cast<size_t>(g.group)];
    if (PageWindowOf(g.group).number == *a && page) r = FindRegister(g.group, *page);
  }
  if (!r) r = FindRegister(Group::Main, *a);
  if (r && r->kind == RowKind::IdFifo) r = nullptr;
  e.reg = r ? RegisterId(*r) : Hex(*a, 2);
  const std::string name = r ? r->listCaption : "[" + e.reg + "]";

  if (e.command == "WC" || e.command == "RC") {
    const bool write = e.command == "WC";
    if (fields.size() != (write ? 6u : 2u)) return;
    if (!write) {
      e.replyDigits = 4;
      e.action = "read " + name;
      return;
    }
    const int32_t v = *Digits(fields, 2, 4);
    e.value = "0x" + Hex(v, 4);
    e.action = "write " + name + " = " + e.value;
    DecodeSelect(e, v);
    return;
  }
  const auto n = Digits(fields, 2, 2);
  if (!n) return;
  if (e.command == "RB") {
    if (fields.size() != 4) return;
    e.replyDigits = 2 * static_cast<size_t>(*n);
    e.action = "read " + name;
    return;
  }
  const auto data = HexValue(fields.substr(4));
  if (!data || fields.size() != 4 + 2 * static_cast<size_t>(*n)) return;
  e.value = *data;
  e.action = "write " + name + " = " + e.value;
}

// A write to the register holding the page selects. When it changes nothing but the
// selects, its words say which pages it selects. The pages follow every select
// written, answered or not: a time-out does not tell whether the chip took it.
void ExchangeDecoder::DecodeSelect(Exchange& e, int32_t value) {
  int32_t selectBits = 0;
  std::string selected, all;
  bool isSelect = false;
  for (const PageGroup& g : kPageGroups) {
    const FieldRef sel = FieldByControl(PageWindowOf(g.group).window.select);
    if (sel.reg.group != Group::Main || RegisterId(sel.reg) != e.reg) continue;
    isSelect = true;
    const int32_t mask = FieldMask(sel.field);
    selectBits |= mask;
    const auto page =
        static_cast<int>(Extract(sel.field.runs, [&](const BitRun&) { return value & 0xFFFF; }));
    auto& current = page_[static_cast<size_t>(g.group)];
    const std::string named = std::string(g.name) + " " + Decimal(page);
    all += (all.empty() ? "" : ", ") + named;
    if (current != page) selected += (selected.empty() ? "" : ", ") + named;
    current = page;
  }
  if (!isSelect) return;
  const bool onlySelects = selectValue_ && ((*selectValue_ ^ value) & ~selectBits & 0xFFFF) == 0;
  // Selecting again what is selected already names every page it selects.
  if (onlySelects) e.action = "select " + (selected.empty() ? all : selected);
  selectValue_ = value;
}

}  // namespace rfreg
