// SPDX-License-Identifier: GPL-3.0-or-later
// Write and read of one row of the register lists, and the single-register write
// that Load All and Init. RF use as well. Which rows exist, what a row holds and how
// it goes to the chip all come from the register table.
#include "model/fields.h"
#include "model/readback_compare.h"
#include "model/text.h"
#include "ops/operations.h"
#include "ops/status_decode.h"

namespace rfreg {
namespace {

// How the rows of each group are named in the log, and whether a read leaves the page
// selected (the chip keeps a Page A page selected, and so does the image).
struct GroupRows {
  const char* logName;
  bool readKeepsPage;
};
constexpr GroupRows kGroupRows[] = {
    {"Address", false}, {"Address Page A", true}, {"Address Page B", false}};

const GroupRows& RowsOf(const RegisterDesc& r) {
  return kGroupRows[static_cast<size_t>(r.group)];
}

// Register values are 16 bits (24 for Btn CMD); a value outside that has no list
// text, so the log shows the bits the chip was sent.
std::string Hex(int64_t value, int width) {
  const int64_t mask = (int64_t{1} << (4 * width)) - 1;
  return HexValueText(value & mask, width).value_or("");
}

std::string WriteLogLine(const std::string& name, int number, const std::string& value) {
  return " > Load to " + name + "(" + std::to_string(number) + ")  " + " 0x" + value + "h\r\n";
}

// What became of a row's write, said on the line under its log line: "Ok" only for
// a write the board acknowledged.
enum class RowWrite { Ok, NotAcknowledged, SelectNotAcknowledged, Interrupted };
std::string OutcomeLine(RowWrite outcome) {
  switch (outcome) {
    case RowWrite::Ok:
      return " ... Ok\r\n";
    case RowWrite::NotAcknowledged:
      return " ... Fail: not acknowledged\r\n";
    case RowWrite::SelectNotAcknowledged:
      return " ... Fail: page select not acknowledged\r\n";
    case RowWrite::Interrupted:
      break;
  }
  return " ... Not sent: interrupted\r\n";
}

// "1000,0000,0000,0101": the 16 bits in groups of four.
std::string GroupedBits(int32_t value) {
  std::string bits = dec2bin(value & 0xFFFF);
  bits.insert(0, 16 - bits.size(), '0');
  std::string out;
  for (size_t i = 0; i < 16; i += 4) {
    if (i > 0) out += ',';
    out += bits.substr(i, 4);
  }
  return out;
}

std::string ReadHeader(const std::string& name, int number, int32_t value) {
  return " > Read " + name + "(" + std::to_string(number) + ") ...\r\n\r\n" + GroupedBits(value) +
         "\r\n";
}

}  // namespace

bool Operations::DoWriteRegister(int address) {
  return SendWord(address, panel_.image.MainReg[static_cast<size_t>(address)]);
}

std::optional<uint16_t> Operations::ReadWord(int address) {
  std::optional<uint16_t> word;
  if (Note(protocol_.ReadCtrlReg(static_cast<uint8_t>(address))))
    word = static_cast<uint16_t>(protocol_.RegReadValue);
  NoteChipRead(address, word);
  return word;
}

const RegisterDesc* Operations::ChipRowAt(int address) const {
  const RegisterDesc* r = FindRegister(Group::Main, address);
  if (r == nullptr || r->kind == RowKind::IdFifo) return nullptr;
  if (r->kind != RowKind::PageWindow) return r;
  const FieldRef select = FieldByControl(r->window.select);
  const ChipRow& selectRow = chip_.Row(select.reg);
  if (!selectRow.known || (selectRow.knowledge != ChipKnowledge::AllFields &&
                           !ReadsBackAsWritten(select.reg, select.field))) {
    return nullptr;
  }
  const int64_t page = Extract(
      select.field.runs, [&](const BitRun&) { return selectRow.value; }, TopBits::Own);
  return FindRegister(r->window.pages, static_cast<int>(page));
}

void Operations::NoteChipWrite(int address, int64_t value, bool ok) {
  const RegisterDesc* main = FindRegister(Group::Main, address);
  if (main == nullptr || main->kind == RowKind::IdFifo) return;
  const RegisterDesc* r = ChipRowAt(address);
  if (r == nullptr) {
    // Some page of the window took it, or may have: none of them is known now.
    chip_.ForgetGroup(main->window.pages);
    return;
  }
  if (ok) {
    chip_.Wrote(*r, value);
  } else {
    chip_.Forget(*r);
  }
}

void Operations::NoteChipRead(int address, std::optional<uint16_t> word) {
  const RegisterDesc* r = ChipRowAt(address);
  if (r == nullptr) return;
  if (word) {
    chip_.Read(*r, *word);
  } else {
    chip_.Forget(*r);
  }
}

bool Operations::SendWord(int address, int32_t value) {
  panel_.ClearLog();
  const bool ok = Note(protocol_.WriteCtrlReg(static_cast<uint8_t>(address), value));
  NoteChipWrite(address, value, ok);
  panel_.SetStatus(ok ? "Write Register Completed" : "Write Control Register Fail...");
  return ok;
}

bool Operations::SendBytes(const PlannedWrite& write) {
  for (size_t k = 0; k < write.bytes.size(); ++k) {
    if (write.fromBox[k]) protocol_.ByteRegs[k] = write.bytes[k];
  }
  const bool ok =
      Note(protocol_.WriteByteReg(write.address, static_cast<uint8_t>(write.bytes.size())));
  // The chip got the staging buffer, which a box without a byte left as it was.
  if (ok) {
    chip_.WroteBytes(*write.reg, std::span(protocol_.ByteRegs).first(write.bytes.size()));
  } else {
    chip_.Forget(*write.reg);
  }
  return ok;
}

const RegisterDesc& Operations::PageSelectRegister() {
  return FieldByControl(PageWindowOf(Group::PageA).window.select).reg;
}

std::vector<const RegisterDesc*> Operations::PutBackRegisters() {
  return {FindRegisterById(kReadOutSelect.cell), &PageSelectRegister(), &PageWindowOf(Group::PageA),
          &PageWindowOf(Group::PageB)};
}

bool Operations::SelectPage(Group pages, int page) {
  const FieldRef select = FieldByControl(PageWindowOf(pages).window.select);
  int32_t cell = RegisterCell(panel_.image, select.reg);
  // A select field at the top of its register owns every bit above it too.
  Insert(
      select.field.runs, page, [&](const BitRun&) -> int32_t& { return cell; }, TopBits::Own);
  panel_.SetRegister(select.reg, cell);
  return DoWriteRegister(select.reg.number);
}

std::string Operations::BoxTexts(const RegisterDesc& r) const {
  std::string out;
  for (int i = r.bytes.count - 1; i >= 0; --i) out += panel_.Get(BoxName(r.bytes.boxes, i)).text;
  return out;
}

void Operations::DoWriteRow(Group group, int row) {
  const RegisterDesc* reg = FindRegister(group, row);
  if (reg == nullptr) {
    result_ = OpResult::NotAvailable;
    return;
  }
  if (!Guard()) return;
  if (!reg->writable) {
    result_ = OpResult::NotAvailable;
    return;
  }
  SendRow(*reg, PlanRow(SettingsOf(panel_, byteRegs_), *reg));
}

void Operations::SendRow(const RegisterDesc& r, std::span<const PlannedWrite> writes) {
  // A frame held back by an interrupt never reached the board: no failure of the board's.
  const auto outcome = [this](bool ok, RowWrite failed) {
    return ok ? RowWrite::Ok : protocol_.Interrupted() ? RowWrite::Interrupted : failed;
  };
  const PlannedWrite& own = writes.back();
  if (r.group == Group::Main) {
    panel_.ClearLog();
    const bool ok = SendWord(own.address, own.value);
    panel_.AppendLog(WriteLogLine(RowsOf(r).logName, r.number, Hex(own.value, 4)));
    panel_.AppendLog(OutcomeLine(outcome(ok, RowWrite::NotAcknowledged)));
    return;
  }
  // The row's writes leave the image alone; the lists show what it holds at the end.
  const PutBack putBack(panel_, {&PageSelectRegister(), &PageWindowOf(r.group)});
  const bool bytePage = own.kind == WriteKind::Bytes;
  const std::string line =
      bytePage
          ? WriteLogLine(r.bytes.logName, r.number,
                         r.bytes.boxes.empty() ? Hex(RegisterCell(panel_.image, r), ValueDigits(r))
                                               : BoxTexts(r))
          : WriteLogLine(RowsOf(r).logName, r.number, Hex(own.value, 4));
  const PlannedWrite& select = writes.front();
  if (!SendWord(select.address, select.value)) {
    // The window register still addresses the page selected before: nothing goes to it.
    panel_.AppendLog(line);
    panel_.AppendLog(OutcomeLine(outcome(false, RowWrite::SelectNotAcknowledged)));
    return;
  }
  bool ok = false;
  if (bytePage) {
    // The status keeps the byte write's running text; the log tells how it went.
    ok = SendBytes(own);
    panel_.ClearLog();
  } else {
    ok = SendWord(own.address, own.value);
  }
  panel_.AppendLog(line);
  panel_.AppendLog(OutcomeLine(outcome(ok, RowWrite::NotAcknowledged)));
}

bool Operations::DoReadRow(Group group, int row) {
  const RegisterDesc* reg = FindRegister(group, row);
  if (reg == nullptr) {
    result_ = OpResult::NotAvailable;
    return false;
  }
  if (!Guard()) return false;
  if (reg->kind != RowKind::Register || !reg->readable) {
    result_ = OpResult::NotAvailable;
    return false;
  }
  const RegisterDesc& r = *reg;
  auto readWord = [&](int address) {
    panel_.ClearLog();
    const std::optional<uint16_t> word = ReadWord(address);
    if (!word) panel_.SetStatus("Read Control Register Fail");
    return word;
  };
  auto report = [&](uint16_t word) {
    panel_.SetStatus("Read Register Completed");
    panel_.AppendLog(ReadHeader(RowsOf(r).logName, r.number, word) + StatusLines(r, word));
  };

  if (r.group == Group::Main) {
    const std::optional<uint16_t> word = readWord(r.number);
    if (!word) return false;
    report(*word);
    return true;
  }
  const RegisterDesc& window = PageWindowOf(r.group);
  PutBack putBack(panel_, {&PageSelectRegister()});
  if (!SelectPage(r.group, r.number)) {
    // A read now would return the page selected before; the chip kept that page.
    panel_.ClearLog();
    panel_.SetStatus("Read Control Register Fail");
    return false;
  }
  const std::string plainHeader = " > Read Address(" + std::to_string(r.number) + ") ...\r\n\r\n0x";
  if (r.bytes.readAsBytes) {
    // Read as bytes; the page stays selected.
    putBack.Keep();
    if (!Note(protocol_.ReadByteReg(static_cast<uint8_t>(window.number),
                                    static_cast<uint8_t>(r.bytes.count)))) {
      chip_.Forget(r);
      // Bytes the board did not send are not shown as read.
      panel_.ClearLog();
      panel_.SetStatus("Read Control Register Fail");
      return false;
    }
    const auto read = std::span(protocol_.ByteRegs).first(static_cast<size_t>(r.bytes.count));
    chip_.ReadBytes(r, read);
    std::string bytes;
    for (uint8_t b : read) bytes += HexNoPad(b);
    panel_.SetStatus("Read Register Completed");
    panel_.SetLogText(plainHeader + bytes + "\r\n");
    return true;
  }
  const std::optional<uint16_t> word = readWord(window.number);
  if (!word) {
    putBack.Keep();  // a failed read leaves the page selected
    return false;
  }
  if (RowsOf(r).readKeepsPage) {
    putBack.Keep();
  } else {
    putBack.Restore();
  }
  if (r.bytes.count > 0) {
    // The board reads the button command as one 16-bit word: shown as its four hex
    // digits, since the six-digit form of the list would claim bits that were not read.
    panel_.SetStatus("Read Register Completed");
    panel_.SetLogText(plainHeader + Hex(*word, 4) + "\r\n");
    return true;
  }
  report(*word);
  return true;
}

}  // namespace rfreg
