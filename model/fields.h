// The register map as data: one descriptor per field, one table per register.
// Field editing (encode), the file decode, the window's frame builder and the
// command line all read these tables; nothing else knows the bit layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rfreg {

enum class FieldKind { Check, Combo, Text };

// Fields whose bits are not one contiguous run, or that span two registers.
enum class Split {
  None,
  Eth,   // 0x0A ETH[2:0]: bits 8:7 and bit 15
  Pml,   // PA0E PML[2:0]: bits 1:0 and bit 15
  Idl,   // PA0E IDL[1:0]: bit 2 and bit 14
  Mrct,  // PA0F MRCT[9:0]: bits 10:5 here, bits 15:12 of PB05
};

struct FieldDesc {
  std::string label;     // name label, first line (exact text)
  std::string label2;    // second line of a two-line label, or empty
  std::string bitLabel;  // "b[15:9]", "b[8]", "b[15][8:7]"
  FieldKind kind;
  int hi;                // highest register bit
  int lo;                // lowest register bit
  std::string array;     // control array: "Check_PLL4", "Text_SDR"
  int index;             // element index (the lowest bit); -1 for stand-alone boxes
  std::vector<std::string> options;  // combo boxes: option texts, position = value
  int def = 0;           // start-up value: 0/1, option position, or number
  int maxChars = 0;      // text boxes: most characters a user may type
  Split split = Split::None;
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
  Wcal,    // PA0F: MRCT low part; Change of Text_Page15 also runs SYN
  Syn,     // PB05: MRCT high part in bits 15:12
  BtnCmd,  // PB0E: 24-bit value, six-digit list text
  TxI,     // PA00: the TX deviation display is refreshed after the rule
};

struct RegisterDesc {
  Group group;
  int number;                // main address, or page number
  int slot;                  // list row number shared by the three lists
  std::string listCaption;   // "[00] System clock"
  std::string frameCaption;  // "System Clock Control"
  bool writable = true;      // "Load" in the write list (else "----")
  bool readable = false;     // "Read" in the read list (else "----")
  std::vector<FieldDesc> fields;     // most significant first, as the frame shows them
  std::vector<std::string> guarded;  // control names of the guarded text boxes, in check order
  GuardMode guardMode = GuardMode::AllEvents;
  RegHook hook = RegHook::None;
  int byteCount = 0;          // PB09/PB0A: 16, PB0C: 17 (byte-string pages, no fields)
  std::string startupEvent;   // control name whose event ends the start-up block ("" = none)
};

// Every list row that stands for a register or the ID/FIFO row: main 0x00-0x0F and
// slot 16, Page A 0-15, Page B 0-20, in slot order.
const std::vector<RegisterDesc>& RegisterTable();

// Start-up whitening seed WS[6:0] (three of seven bits set, the same in every run).
inline constexpr int kStartupWhiteningSeed = 0x25;

// "Check_PLL4_15", or the array name alone for stand-alone boxes ("Text_SDR").
std::string ControlName(const FieldDesc& f);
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

const RegisterDesc* FindRegisterBySlot(int slot);
// By list-caption id: "00".."0F", "PA00".."PA0F", "PB00".."PB14" (case-insensitive).
const RegisterDesc* FindRegisterById(std::string_view id);
std::string RegisterId(const RegisterDesc& r);  // the inverse: "0A", "PA0E", "PB03"

}  // namespace rfreg
