// SPDX-License-Identifier: GPL-3.0-or-later
// The register map as data, and the only one: one descriptor per field, one row per
// list row with its kind, Load/Read columns, byte-string form, page window and
// read-back status fields. Field editing, the file decode, the lists, file lines, row
// write and read, Load All, the window's frame builder and the command line all read
// these tables; none of them names a register by number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/field_bits.h"

namespace rfreg {

enum class FieldKind { Check, Combo, Text };

struct FieldDesc {
  std::string label;     // name label, first line (exact text)
  std::string label2;    // second line of a two-line label, or empty
  std::string bitLabel;  // "b[15:9]", "b[8]", "b[15][8:7]": from the runs, unless the frame
                         // shows another text
  FieldKind kind;
  std::vector<BitRun> runs;          // where the bits lie, the most significant run first
  int hi;                            // the last run (the low part): the control index
  int lo;                            // and the decode order follow it
  std::string array;                 // control array: "Check_PLL4", "Text_SDR"
  int index;                         // element index (the lowest bit); -1 for stand-alone boxes
  std::vector<std::string> options;  // combo boxes: option texts, position = value
  int def = 0;                       // start-up value: 0/1, option position, or number
  int maxChars = 0;                  // text boxes: most characters a user may type
  bool hasEvent = true;  // false for Text_IP and Text_PSA: editing them runs no rule
  bool seedBit = false;  // one of the seven whitening-seed boxes shown in one row
};

enum class Group { Main = 0, PageA = 1, PageB = 2 };

// Which triggers of a register run its text guard.
enum class GuardMode {
  AllEvents,   // every trigger of the register
  ChangeOnly,  // only the Change of a text box; clicks compute with empty = 0
};

// Register-specific steps of the editing rule.
enum class RegHook {
  None,
  PllI,    // 0x01: bits 8:0 kept from the stored value
  Fifo,    // PA0D: byte count label between the FEP and PSA checks
  BtnCmd,  // PB0E: 24-bit value, six-digit list text
  TxI,     // PA00: the TX deviation display is refreshed after the rule
};

// What a list row stands for.
enum class RowKind {
  Register,    // a register with its fields (Btn CMD: 24 bits; the byte-string pages: boxes)
  PageWindow,  // 0x08 / 0x09: the main register through which the selected page is reached
  IdFifo,      // the ID code and FIFO data row: no register of its own
};

// The order in which the file decode sets a register's fields: ascending control
// index, with two exceptions kept from the established order.
enum class DecodeOrder {
  ByIndex,
  CombosFirst,      // RF CMD: RF_Cmd_Sel before Button_Cmd
  TopTwoBitsFirst,  // DSSS2: bits 14 and 15 before WCKSEL and TCNT
};

// Texts over (captions) or under (bit labels) the boxes `first` (left) down to `last`.
struct ByteSpan {
  int first;
  int last;
  std::string text;
};

// A Page B page that goes to the chip as a byte string (WB frame) rather than as one
// 16-bit word, or the ID code boxes of the ID/FIFO row.
struct BytePage {
  int count = 0;           // bytes on the wire; 0: the row is not a byte string
  std::string boxes = {};  // hex boxes boxes_0..boxes_{count-1}, the last one first on the
                           // wire; empty: one byte per field, from its decimal box, in table order
  bool readAsBytes = false;              // read back as `count` bytes (else as the 16-bit word)
  std::string logName = {};              // the row in the write log: "Address B", "Address"
  std::vector<ByteSpan> captions = {};   // frame texts over the boxes
  std::vector<ByteSpan> bitLabels = {};  // frame texts under the boxes
};

// The page group a page window shows, and the field of another register that selects
// the page (a field whose high bit is 15 owns every bit above it too).
struct PageWindow {
  Group pages = Group::Main;
  std::string select = {};  // control of the page-select field: "Combo_Crystal_12"
};

// A read-only field of the read-back decode: what the chip reports after a read.
struct StatusField {
  std::string label;  // "CSC[2:0]"
  BitRun bits;
  int width;  // binary digits shown at least
  // The chip sets these bits itself, whatever was written to the field of the same name
  // there: a read never shows that field back (TRER of 0x0F reads 1 while a packet is
  // under way in FIFO mode, written or not).
  bool chipDriven = false;
};

struct RegisterDesc {
  Group group;
  int number;                // main address, or page number
  std::string listCaption;   // "[00] System clock"
  std::string frameCaption;  // "System Clock Control"
  RowKind kind = RowKind::Register;
  bool writable = true;              // "Load" in the write list (else "----")
  bool readable = false;             // "Read" in the read list (else "----")
  std::vector<FieldDesc> fields;     // most significant first, as the frame shows them
  std::vector<std::string> guarded;  // control names of the guarded text boxes, in check order
  GuardMode guardMode = GuardMode::AllEvents;
  RegHook hook = RegHook::None;
  DecodeOrder decodeOrder = DecodeOrder::ByIndex;
  BytePage bytes = {};       // byte-string pages and the ID code boxes
  PageWindow window = {};    // page windows only
  std::string startupEvent;  // control name whose event ends the start-up block ("" = none)
  std::vector<StatusField> status = {};  // read-back decode, in print order
  int slot = 0;  // list row number shared by the three lists: derived from group and number
};

// Every list row that stands for a register or the ID/FIFO row: main 0x00-0x0F and
// the ID/FIFO row, Page A 0-15, Page B 0-20, in slot order. Within a group, a row's
// position in its list is its number.
const std::vector<RegisterDesc>& RegisterTable();

// The slot of row `number` of a group: main 0.., Page A 20.., Page B 40...
int SlotOf(Group group, int number);
// Rows in a group's list.
int RowCount(Group group);
// The row `number` of a group's list; nullptr when there is none.
const RegisterDesc* FindRegister(Group group, int number);
const RegisterDesc* FindRegisterBySlot(int slot);
// By list-caption id: "00".."0F", "PA00".."PA0F", "PB00".."PB14" (case-insensitive;
// "0x0F" as "0F").
const RegisterDesc* FindRegisterById(std::string_view id);
std::string RegisterId(const RegisterDesc& r);  // the inverse: "0A", "PA0E", "PB03"
// The page window through which the pages of `pages` are reached.
const RegisterDesc& PageWindowOf(Group pages);
// The ID code and FIFO row.
const RegisterDesc& IdFifoRow();
// What Load All sends, in its order: the main registers below the page windows (the
// page selects among them), every page of Page A and Page B, the main registers above
// the windows (mode control last), then the ID code.
const std::vector<const RegisterDesc*>& LoadAllOrder();
// Hex digits of a register value in the lists and logs: 6 for Btn CMD, else 4.
int ValueDigits(const RegisterDesc& r);

// Fields of other registers with bits in register r (MRCT's high part in SYN).
const std::vector<const FieldDesc*>& FieldsReaching(const RegisterDesc& r);
// Registers other than its own that a field of r has bits in.
const std::vector<const RegisterDesc*>& RegistersReached(const RegisterDesc& r);

// A field found by its control name.
struct FieldRef {
  const RegisterDesc& reg;
  const FieldDesc& field;
};
// Throws std::out_of_range naming the control when no field has that name.
FieldRef FieldByControl(std::string_view control);
// The first field of a register by its short name: ("PA0E", "IDL"). Throws
// std::out_of_range naming both when there is none.
FieldRef FieldByName(std::string_view registerId, std::string_view shortName);
// A status field of a register by its label up to the first '[': ("PA03", "FB").
const StatusField& StatusFieldByName(std::string_view registerId, std::string_view shortName);

// Start-up whitening seed WS[6:0] (three of seven bits set, the same in every run).
inline constexpr int kStartupWhiteningSeed = 0x25;

// "Check_PLL4_15", or the array name alone for stand-alone boxes ("Text_SDR").
std::string ControlName(const FieldDesc& f);
// Box `index` of a box array: "Text_PagePB9_3".
std::string BoxName(std::string_view array, int index);
// Largest value a field can hold: 1 for check boxes, last option position for
// combo boxes, 2^width - 1 for text boxes (MRCT: 1023).
int FieldMax(const FieldDesc& f);
// "SDR" from "SDR[6:0] - Data rate divider": the label up to the first '[', blank, ':' or '-'.
std::string FieldShortName(const FieldDesc& f);

// The cell of register r among three arrays indexed by address or page, one per group
// (the register image, or the values read from a file).
template <class MainCells, class PageACells, class PageBCells>
auto& CellOf(const RegisterDesc& r, MainCells& main, PageACells& pageA, PageBCells& pageB) {
  const auto n = static_cast<size_t>(r.number);
  if (r.group == Group::Main) return main[n];
  if (r.group == Group::PageA) return pageA[n];
  return pageB[n];
}

}  // namespace rfreg
