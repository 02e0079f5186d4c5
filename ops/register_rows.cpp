// Write and read of one row of the register lists, and the single-register write
// that Load All and Init. RF use as well.
#include <cmath>

#include "model/fields.h"
#include "model/text.h"
#include "ops/operations.h"
#include "ops/status_decode.h"

namespace rfreg {
namespace {

constexpr int32_t kPgbsMask = 0x0F80;  // 0x07 bits 11:7: Page B select
constexpr uint8_t kPageARegister = 0x08;
constexpr uint8_t kPageBRegister = 0x09;
constexpr int kBtnCmdPage = 14;
constexpr int kNoncePage = 12;

const int kRowCount[3] = {17, 16, 21};
const int kSlotBase[3] = {0, 20, 40};

bool RowExists(int group, int row) {
  return group >= 0 && group <= 2 && row >= 0 && row < kRowCount[group];
}

const RegisterDesc* RowRegister(int group, int row) {
  const RegisterDesc* r = FindRegisterBySlot(kSlotBase[group] + row);
  // Slot 16 is the ID / FIFO row, not a register.
  return r != nullptr && r->slot != 16 ? r : nullptr;
}

// Register values are 16 bits (24 for Btn CMD); a value outside that has no list
// text, so the log shows the bits the chip was sent.
std::string Hex(int64_t value, int width) {
  const int64_t mask = (int64_t{1} << (4 * width)) - 1;
  return HexValueText(value & mask, width).value_or("");
}

std::string WriteLogLine(const std::string& prefix, int number, const std::string& value) {
  return prefix + std::to_string(number) + ")  " + " 0x" + value + "h\r\n";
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

std::string ReadHeader(const std::string& prefix, int number, int32_t value) {
  return prefix + std::to_string(number) + ") ...\r\n\r\n" + GroupedBits(value) + "\r\n";
}

// A decimal byte box: a whole number 0..255, anything else is not a byte.
std::optional<uint8_t> DecimalByte(const std::string& text) {
  const std::optional<double> v = ParseNumber(text);
  if (!v || *v < 0 || *v > 255 || std::trunc(*v) != *v) return std::nullopt;
  return static_cast<uint8_t>(*v);
}

}  // namespace

void Operations::DoWriteRegister(int address) {
  panel_.ClearLog();
  const bool ok = Note(protocol_.WriteCtrlReg(static_cast<uint8_t>(address),
                                              panel_.image.MainReg[static_cast<size_t>(address)]));
  panel_.SetStatus(ok ? "Write Register Completed" : "Write Control Register Fail...");
}

void Operations::SelectPageA(int page) {
  int32_t& reg7 = panel_.image.MainReg[7];
  reg7 = (reg7 & 0x0FFF) | (page * 4096);
  DoWriteRegister(7);
}

void Operations::SelectPageB(int page) {
  int32_t& reg7 = panel_.image.MainReg[7];
  reg7 = (reg7 & ~kPgbsMask) | (page * 128);
  DoWriteRegister(7);
}

std::string Operations::BoxTexts(const std::string& array, int count) const {
  std::string out;
  for (int i = count - 1; i >= 0; --i) out += panel_.Get(array + "_" + std::to_string(i)).text;
  return out;
}

int Operations::StageBytePage(int page) {
  auto& bytes = panel_.image.ByteRegs;
  if (page == kBtnCmdPage) {
    // Long button, button two, button one: the high byte first.
    const int boxes[3] = {16, 8, 0};
    for (size_t k = 0; k < 3; ++k) {
      const auto b = DecimalByte(panel_.Get("Text_PagePB14_" + std::to_string(boxes[k])).text);
      if (b) bytes[k] = *b;
    }
    return 3;
  }
  const int count = page == kNoncePage ? 17 : 16;
  const std::string array = "Text_PagePB" + std::to_string(page) + "_";
  for (int k = 0; k < count; ++k) {
    const uint64_t v = AHex(panel_.Get(array + std::to_string(count - 1 - k)).text);
    if (v <= 255) bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(v);
  }
  return count;
}

void Operations::DoWriteRow(int group, int row) {
  if (!RowExists(group, row)) {
    result_ = OpResult::NotAvailable;
    return;
  }
  if (!Guard()) return;
  auto& image = panel_.image;
  if (group == 0) {
    if (row == 8 || row == 9 || row == 16) {
      result_ = OpResult::NotAvailable;
      return;
    }
    panel_.ClearLog();
    DoWriteRegister(row);
    panel_.AppendLog(WriteLogLine(" > Load to Address(", row, Hex(image.MainReg[row], 4)));
    panel_.AppendLog(" ... Ok\r\n");
    return;
  }
  if (group == 1) {
    const int32_t saved7 = image.MainReg[7], saved8 = image.MainReg[8];
    SelectPageA(row);
    image.MainReg[8] = image.PageAReg[row];
    DoWriteRegister(kPageARegister);
    panel_.AppendLog(WriteLogLine(" > Load to Address Page A(", row, Hex(image.PageAReg[row], 4)));
    panel_.AppendLog(" ... Ok\r\n");
    image.MainReg[7] = saved7;
    image.MainReg[8] = saved8;
    return;
  }
  const int32_t saved7 = image.MainReg[7], saved9 = image.MainReg[9];
  SelectPageB(row);
  image.MainReg[9] = image.PageBReg[row];
  std::string line;
  if (row == 9 || row == 10 || row == kNoncePage || row == kBtnCmdPage) {
    const int count = StageBytePage(row);
    // The page's own write outcome is not reported; the running text stays.
    Note(protocol_.WriteByteReg(kPageBRegister, static_cast<uint8_t>(count)));
    panel_.ClearLog();
    if (row == kBtnCmdPage) {
      line = WriteLogLine(" > Load to Address B(", row, Hex(image.PageBReg[row], 6));
    } else {
      const std::string text = BoxTexts("Text_PagePB" + std::to_string(row), count);
      line = WriteLogLine(row == kNoncePage ? " > Load to Address(" : " > Load to Address B(", row,
                          text);
    }
  } else {
    DoWriteRegister(kPageBRegister);
    line = WriteLogLine(" > Load to Address Page B(", row, Hex(image.PageBReg[row], 4));
  }
  panel_.AppendLog(line);
  panel_.AppendLog(" ... Ok\r\n");
  image.MainReg[7] = saved7;
  image.MainReg[9] = saved9;
}

void Operations::DoReadRow(int group, int row) {
  if (!RowExists(group, row)) {
    result_ = OpResult::NotAvailable;
    return;
  }
  if (!Guard()) return;
  const RegisterDesc* reg = RowRegister(group, row);
  if (reg == nullptr || !reg->readable) {
    result_ = OpResult::NotAvailable;
    return;
  }
  auto& image = panel_.image;
  auto readWord = [&](uint8_t address) {
    protocol_.RegReadValue = 0;
    panel_.ClearLog();
    if (Note(protocol_.ReadCtrlReg(address))) return true;
    panel_.SetStatus("Read Control Register Fail");
    return false;
  };

  if (group == 0) {
    if (!readWord(static_cast<uint8_t>(row))) return;
    panel_.SetStatus("Read Register Completed");
    panel_.AppendLog(ReadHeader(" > Read Address(", row, protocol_.RegReadValue) +
                     StatusLines(Group::Main, row, protocol_.RegReadValue));
    return;
  }
  if (group == 1) {
    // The chip keeps this page selected, and so does the image.
    SelectPageA(row);
    if (!readWord(kPageARegister)) return;
    panel_.SetStatus("Read Register Completed");
    panel_.AppendLog(ReadHeader(" > Read Address Page A(", row, protocol_.RegReadValue) +
                     StatusLines(Group::PageA, row, protocol_.RegReadValue));
    return;
  }

  const int32_t saved7 = image.MainReg[7];
  SelectPageB(row);
  if (row == 9 || row == 10) {
    // Read as 16 bytes; the outcome is not reported and the page stays selected.
    Note(protocol_.ReadByteReg(kPageBRegister, 16));
    std::string bytes;
    for (size_t i = 0; i < 16; ++i) bytes += HexNoPad(image.ByteRegs[i]);
    panel_.SetStatus("Read Register Completed");
    panel_.SetLogText(" > Read Address(" + std::to_string(row) + ") ...\r\n\r\n0x" + bytes +
                      "\r\n");
    return;
  }
  if (!readWord(kPageBRegister)) return;
  image.MainReg[7] = saved7;
  panel_.SetStatus("Read Register Completed");
  const int32_t v = protocol_.RegReadValue;
  if (row == kBtnCmdPage) {
    // The board reads the button command as one 16-bit word: shown as its four hex
    // digits, since the six-digit form of the list would claim bits that were not read.
    panel_.SetLogText(" > Read Address(" + std::to_string(row) + ") ...\r\n\r\n0x" + Hex(v, 4) +
                      "\r\n");
    return;
  }
  panel_.AppendLog(ReadHeader(" > Read Address Page B(", row, v) +
                   StatusLines(Group::PageB, row, v));
}

}  // namespace rfreg
