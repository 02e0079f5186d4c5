// The read-back decode table: for every readable register, the status fields the
// chip reports in place of (or beside) the written settings.
#include <array>

#include "ops/status_decode.h"

namespace rfreg {
namespace {

// Each entry gives the label as the decode prints it, the field's top and bottom bit, and the
// number of binary digits it is padded to. The digit count equals top − bottom + 1 in every table
// but kSyn. Example: "SDR[6:0]=" takes bits 15..9 and prints seven digits.
constexpr std::array<StatusField, 4> kSystemClock{{
    {"CSC[2:0]=", 2, 0, 3},
    {"GRC[4:0]=", 7, 3, 5},
    {"GRS=", 8, 8, 1},
    {"SDR[6:0]=", 15, 9, 7},
}};
constexpr std::array<StatusField, 2> kPllIII{{
    {"MC[14:0]=", 14, 0, 15},
    {"AFC=", 15, 15, 1},
}};
// Only bits 8..0 are decoded; the higher bits of this register have no entry.
constexpr std::array<StatusField, 1> kRxII{{
    {"ADCO[8:0]=", 8, 0, 9},
}};
// Bit 10 is not reported.
constexpr std::array<StatusField, 7> kAdc{{
    {"ADC[7:0]=", 7, 0, 8},
    {"VBD[9:8]=", 9, 8, 2},
    {"TREM=", 11, 11, 1},
    {"TRSM=", 12, 12, 1},
    {"PLLEM=", 13, 13, 1},
    {"XEM=", 14, 14, 1},
    {"PWR=", 15, 15, 1},
}};
constexpr std::array<StatusField, 6> kCalibration{{
    {"FB[3:0]=", 3, 0, 4},
    {"FBCF=", 4, 4, 1},
    {"VB[2:0]=", 7, 5, 3},
    {"VBCF=", 8, 8, 1},
    {"DVT[1:0]=", 10, 9, 2},
    {"FCD[4:0]=", 15, 11, 5},
}};
// Bit 15 is not reported.
constexpr std::array<StatusField, 15> kModeControl{{
    {"ADCM=", 0, 0, 1},
    {"FBC=", 1, 1, 1},
    {"VBC=", 2, 2, 1},
    {"TRER=", 3, 3, 1},
    {"TRSR=", 4, 4, 1},
    {"PLLE=", 5, 5, 1},
    {"CER=", 6, 6, 1},
    {"FMS=", 7, 7, 1},
    {"FMT=", 8, 8, 1},
    {"CRCF=", 9, 9, 1},
    {"FECF=", 10, 10, 1},
    {"VCC=", 11, 11, 1},
    {"RSSC=", 12, 12, 1},
    {"CCER=", 13, 13, 1},
    {"WWSE=", 14, 14, 1},
}};

// kAdc has a "VBD" field on other bits. The two are different fields of different registers.
constexpr std::array<StatusField, 3> kWorI{{
    {"RCO[9:0]=", 9, 0, 10},
    {"VBD=", 10, 10, 1},
    {"BODF=", 11, 11, 1},
}};
constexpr std::array<StatusField, 2> kRfi{{
    {"RLM[7:0]=", 7, 0, 8},
    {"RHM[7:0]=", 15, 8, 8},
}};
constexpr std::array<StatusField, 2> kAgc{{
    {"MGC[1:0]=", 1, 0, 2},
    {"LGC[1:0]=", 3, 2, 2},
}};
constexpr std::array<StatusField, 3> kAgc2{{
    {"IGC[1:0]=", 7, 6, 2},
    {"MHC[1:0]=", 9, 8, 2},
    {"LHC[1:0]=", 11, 10, 2},
}};
constexpr std::array<StatusField, 2> kVcb{{
    {"VCB[3:0]=", 3, 0, 4},
    {"VCCF=", 4, 4, 1},
}};
constexpr std::array<StatusField, 2> kChg1{{
    {"IPL[7:0]=", 7, 0, 8},
    {"FPL[3:0]=", 11, 8, 4},
}};
constexpr std::array<StatusField, 2> kChg2{{
    {"IPH[7:0]=", 7, 0, 8},
    {"FPH[3:0]=", 11, 8, 4},
}};
// ENCAL takes bit 0, so NUMH starts at bit 1 and runs to bit 12, which makes twelve digits.
constexpr std::array<StatusField, 2> kWcal{{
    {"ENCAL=", 0, 0, 1},
    {"NUMH[11:0]=", 12, 1, 12},
}};

constexpr std::array<StatusField, 1> kTxII{{
    {"ID[15:0]=", 15, 0, 16},
}};
constexpr std::array<StatusField, 4> kAck{{
    {"ESRKS=", 0, 0, 1},
    {"RCR[3:0]=", 4, 1, 4},
    {"VPOAK=", 5, 5, 1},
    {"ARTEF=", 6, 6, 1},
}};
// Eight bits each, yet padded to a single digit.
constexpr std::array<StatusField, 2> kSyn{{
    {"FCF=", 7, 0, 1},
    {"FC1BTX=", 15, 8, 1},
}};
constexpr std::array<StatusField, 1> kAckFifo{{
    {"LENGTH[13:0]=", 13, 0, 14},
}};
constexpr std::array<StatusField, 4> kCcm1{{
    {"RXCCM_ON=", 0, 0, 1},
    {"TXCCM_ON=", 1, 1, 1},
    {"CCM_FAIL=", 2, 2, 1},
    {"CCM_OK=", 3, 3, 1},
}};
constexpr std::array<StatusField, 1> kCcm4{{
    {"RXPACKET[15:0]=", 15, 0, 16},
}};
constexpr std::array<StatusField, 3> kRfCmd{{
    {"RF_CMD[6:0]=", 6, 0, 7},
    {"RF_FLAG=", 7, 7, 1},
    {"RF_CMD_SEL[1:0]=", 9, 8, 2},
}};
// DCOUT's label carries no bit range, yet the field spans eight bits, 7..0.
constexpr std::array<StatusField, 1> kDsss2{{
    {"DCOUT=", 7, 0, 8},
}};

// Ties a register, known by its group and number, to its fields. The span views one of the arrays
// above; they have static storage, so they outlive every caller.
struct Entry {
  Group group;
  int number;
  std::span<const StatusField> fields;
};

// Twenty-two registers: six of the main group, by hex address, then eight each of pages A and B,
// by their index within the page. Each group and number appears once, so the order here does not
// change what the lookup finds.
const std::array<Entry, 22> kTable{{
    {Group::Main, 0x00, kSystemClock}, {Group::Main, 0x03, kPllIII},
    {Group::Main, 0x0B, kRxII},        {Group::Main, 0x0C, kAdc},
    {Group::Main, 0x0E, kCalibration}, {Group::Main, 0x0F, kModeControl},
    {Group::PageA, 1, kWorI},          {Group::PageA, 3, kRfi},
    {Group::PageA, 6, kAgc},           {Group::PageA, 7, kAgc2},
    {Group::PageA, 10, kVcb},          {Group::PageA, 11, kChg1},
    {Group::PageA, 12, kChg2},         {Group::PageA, 15, kWcal},
    {Group::PageB, 0, kTxII},          {Group::PageB, 3, kAck},
    {Group::PageB, 5, kSyn},           {Group::PageB, 6, kAckFifo},
    {Group::PageB, 8, kCcm1},          {Group::PageB, 11, kCcm4},
    {Group::PageB, 13, kRfCmd},        {Group::PageB, 15, kDsss2},
}};

}  // namespace

// A linear search in which the first match wins. A register with no entry gets an empty span, so
// it reports no status fields.
std::span<const StatusField> StatusFields(Group group, int number) {
  for (const Entry& e : kTable) {
    if (e.group == group && e.number == number) return e.fields;
  }
  return {};
}

}  // namespace rfreg
