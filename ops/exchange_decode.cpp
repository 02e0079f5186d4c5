// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/exchange_decode.h"

#include "format/number_text.h"
#include "model/fields.h"
#include "ops/command_table.h"

namespace rfreg {
namespace {

using std::chrono::microseconds;

// Serves Hex for its digits and TimeText for one decimal digit, since entries 0..9 are the decimal
// digits too.
constexpr char kHex[] = "0123456789ABCDEF";

struct PageGroup {
  Group group;
  std::string_view name;
};
// The groups that sit behind a page window; DecodeRegister tries them before the Main group.
constexpr std::array<PageGroup, 2> kPageGroups{
    {{Group::PageA, "Page A"}, {Group::PageB, "Page B"}}};

// Fixed width and upper case, filled from the last digit while shifting four bits per step. For
// example, Hex(0x24, 4) gives "0024", and bits beyond `digits` nibbles are dropped.
std::string Hex(int32_t v, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) text[static_cast<size_t>(i)] = kHex[v & 0xF];
  return text;
}

// The bits of a page-select field; a field at the top of its register owns every
// bit above it too.
int32_t FieldMask(const FieldDesc& f) {
  int32_t bits = 0;
  // Inserting -1 (every bit set) into `bits`, which starts at 0, leaves set exactly the bits the
  // field's runs cover.
  Insert(f.runs, -1, [&](const BitRun&) -> int32_t& { return bits; }, TopBits::Own);
  return bits;
}

// Runs again each time reply bytes arrive, so kind can move from Timeout to Data as the reply
// completes; discarded bytes keep their kind.
void DecodeReply(Exchange& e) {
  if (e.kind == ReplyKind::Discarded) return;
  // A read's value is what came back; a write's stays what it sent.
  if (e.replyDigits > 0) e.value.clear();
  switch (ParseReply(e.reply, e.replyDigits)) {
    case ReplyForm::None:
      e.kind = ReplyKind::Timeout;
      break;
    case ReplyForm::Nak:
      e.kind = ReplyKind::Nak;
      break;
    case ReplyForm::Ack:
      e.kind = ReplyKind::Ack;
      break;
    case ReplyForm::Data: {
      e.kind = ReplyKind::Data;
      // The hex digits start after the reply's first byte, and there are replyDigits of them, as
      // taken from the frame.
      const std::string_view digits(reinterpret_cast<const char*>(e.reply.data()) + 1,
                                    e.replyDigits);
      e.value = *HexDigitsText(digits);
      break;
    }
    case ReplyForm::Bad:
      e.kind = ReplyKind::Bad;
      break;
  }
}

}  // namespace

std::string ExchangeWords(const Exchange& e) {
  if (e.kind == ReplyKind::Discarded) return "late bytes discarded";
  if (e.kind == ReplyKind::Data) return e.action + " \u2192 " + e.value;
  return e.action;
}

std::string_view ReplyWords(ReplyKind kind) {
  // Indexed by ReplyKind in declaration order, Ack through Discarded, which gives six entries;
  // discarded bytes have no words.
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
  // Truncates to tenths of a millisecond. For example, 12345 µs gives tenths = 123, which yields
  // "12" + "." + '3' = "12.3".
  const long long tenths = at.count() / 100;
  return DecimalText(tenths / 10) + "." + kHex[tenths % 10];
}

// A sent record opens a new row and replaces the open exchange. Received bytes extend the open
// exchange and keep its row. Received bytes with no frame sent yet become a discarded row of their
// own. The returned reference is to open_ or loose_, so it holds only until the next Add.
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
    // replyAt keeps the time of the first reply chunk; later chunks only append bytes.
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

// Address frames go to DecodeRegister even when incomplete, so the register column fills early.
// Other incomplete frames keep "unknown frame" but already carry their command letters.
void ExchangeDecoder::DecodeFrame(Exchange& e) {
  e.action = "unknown frame";
  const ParsedFrame f = ParseFrame(e.frame);
  if (f.kind == nullptr) return;
  e.command = f.kind->command;
  if (f.address) {
    DecodeRegister(e, f);
    return;
  }
  if (!f.complete) return;
  e.replyDigits = f.replyDigits;
  if (!f.data.empty()) e.value = *HexDigitsText(f.data);
  std::string action(f.kind->words);
  if (f.kind->id == FrameId::Strobe) {
    // Strobe numbers are named by their caption, so 4 becomes "RX", while a number outside 0..7 is
    // printed as is.
    const Command* strobe = StrobeCommand(*f.number);
    action += " " + (strobe ? std::string(strobe->caption) : DecimalText(*f.number));
  } else if (f.number) {
    action += " " + DecimalText(*f.number);
  }
  if (!e.value.empty()) action += " = " + e.value;
  e.action = action;
}

void ExchangeDecoder::DecodeRegister(Exchange& e, const ParsedFrame& f) {
  // The register behind the address: a page window shows the page last selected.
  const RegisterDesc* r = nullptr;
  // An address that matches a page window's number resolves to the register of the page last
  // selected, if any page was selected. If both groups matched, the later one would win.
  for (const PageGroup& g : kPageGroups) {
    const auto& page = page_[static_cast<size_t>(g.group)];
    if (PageWindowOf(g.group).number == *f.address && page) r = FindRegister(g.group, *page);
  }
  if (!r) r = FindRegister(Group::Main, *f.address);
  // IdFifo rows get no name, so the address shows as two hex digits; address 0x05 gives reg "05"
  // and name "[05]".
  if (r && r->kind == RowKind::IdFifo) r = nullptr;
  e.reg = r ? RegisterId(*r) : Hex(*f.address, 2);
  if (!f.complete) return;
  const std::string name = r ? r->listCaption : "[" + e.reg + "]";
  e.replyDigits = f.replyDigits;
  // Frames that carry only an address (and a count) write no value, so the action is just the
  // words and the name.
  if (f.kind->args == FrameArgs::Address || f.kind->args == FrameArgs::AddressCount) {
    e.action = std::string(f.kind->words) + " " + name;
    return;
  }
  // A 16-bit word prints as "0x" plus four digits, for example "0x0024"; other data goes through
  // the digit text.
  e.value = f.word ? "0x" + Hex(*f.word, 4) : *HexDigitsText(f.data);
  e.action = std::string(f.kind->words) + " " + name + " = " + e.value;
  if (f.word) DecodeSelect(e, *f.word);
}

// A write to the register holding the page selects. When it changes nothing but the
// selects, its words say which pages it selects. The pages follow every select
// written, answered or not: a time-out does not tell whether the chip took it.
void ExchangeDecoder::DecodeSelect(Exchange& e, int32_t value) {
  int32_t selectBits = 0;
  std::string selected, all;
  bool isSelect = false;
  // Only groups whose select field lives in this Main register count, and each such select updates
  // the page kept for that group.
  for (const PageGroup& g : kPageGroups) {
    const FieldRef sel = FieldByControl(PageWindowOf(g.group).window.select);
    if (sel.reg.group != Group::Main || RegisterId(sel.reg) != e.reg) continue;
    isSelect = true;
    const int32_t mask = FieldMask(sel.field);
    selectBits |= mask;
    const auto page =
        static_cast<int>(Extract(sel.field.runs, [&](const BitRun&) { return value & 0xFFFF; }));
    auto& current = page_[static_cast<size_t>(g.group)];
    const std::string named = std::string(g.name) + " " + DecimalText(page);
    all += (all.empty() ? "" : ", ") + named;
    if (current != page) selected += (selected.empty() ? "" : ", ") + named;
    current = page;
  }
  if (!isSelect) return;
  // XORs the value with the previous select-register value, masked to the low 16 bits outside the
  // selects. Zero means only the selects changed. For example, 0x0010 followed by 0x0012 with
  // select bits 0x000F gives 0, so the write reads as a select. The first write never counts,
  // because there is no previous value to compare.
  const bool onlySelects = selectValue_ && ((*selectValue_ ^ value) & ~selectBits & 0xFFFF) == 0;
  // Selecting again what is selected already names every page it selects.
  if (onlySelects) e.action = "select " + (selected.empty() ? all : selected);
  // Kept even when other bits changed, so that the next write is compared with this one.
  selectValue_ = value;
}

}  // namespace rfreg
