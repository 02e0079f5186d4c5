// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/status_decode.h"

#include <gtest/gtest.h>

namespace rfreg {
namespace {

// One register value and the exact text StatusLines must give for it: each field as LABEL=decimal
// [binary], each line ended by CR LF, and an empty string for a register that reports nothing.
struct DecodeCase {
  Group group;
  int number;
  int32_t value;
  std::string lines;
};

// The expected lines show how a value splits: for Main 0x0E, 0x0135 gives FB=5 from bits 3:0,
// FBCF=1 from bit 4, VB=1 from bits 7:5 and VBCF=1 from bit 8.
TEST(StatusDecode, FieldLinesOfARegister) {
  const std::vector<DecodeCase> cases = {
      {Group::Main, 0x00, 0xFFFF,
       "CSC[2:0]=7 [111]\r\nGRC[4:0]=31 [11111]\r\nGRS=1 [1]\r\nSDR[6:0]=127 [1111111]\r\n"},
      {Group::Main, 0x03, 0, "MC[14:0]=0 [000000000000000]\r\nAFC=0 [0]\r\n"},
      // Bit 10 is not a field.
      {Group::Main, 0x0C, 0x0700,
       "ADC[7:0]=0 [00000000]\r\nVBD[9:8]=3 [11]\r\nTREM=0 [0]\r\nTRSM=0 [0]\r\nPLLEM=0 [0]\r\n"
       "XEM=0 [0]\r\nPWR=0 [0]\r\n"},
      {Group::Main, 0x0E, 0x0135,
       "FB[3:0]=5 [0101]\r\nFBCF=1 [1]\r\nVB[2:0]=1 [001]\r\nVBCF=1 [1]\r\nDVT[1:0]=0 [00]\r\n"
       "FCD[4:0]=0 [00000]\r\n"},
      {Group::PageA, 15, 0x0003, "ENCAL=1 [1]\r\nNUMH[11:0]=1 [000000000001]\r\n"},
      {Group::PageA, 1, 0x0C05, "RCO[9:0]=5 [0000000101]\r\nVBD=1 [1]\r\nBODF=1 [1]\r\n"},
      // The two SYN fields are eight bits wide but padded to one digit only.
      {Group::PageB, 5, 0xFF00, "FCF=0 [0]\r\nFC1BTX=255 [11111111]\r\n"},
      {Group::PageB, 5, 0x0003, "FCF=3 [11]\r\nFC1BTX=0 [0]\r\n"},
      {Group::PageB, 0, 0x0037, "ID[15:0]=55 [0000000000110111]\r\n"},
      {Group::PageB, 13, 0x03FF,
       "RF_CMD[6:0]=127 [1111111]\r\nRF_FLAG=1 [1]\r\nRF_CMD_SEL[1:0]=3 [11]\r\n"},
      // Registers that report nothing.
      {Group::Main, 0x01, 0xFFFF, ""},
      {Group::PageB, 9, 0xFFFF, ""},
  };
  for (const DecodeCase& c : cases) {
    // All cases run in one loop, so the trace names the failing case by its group number and
    // register number.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.group)) + "/" + std::to_string(c.number));
    EXPECT_EQ(StatusLines(c.group, c.number, c.value), c.lines);
  }
}

// With every bit set, each field prints as 1, so only the set and order of the fields are under
// test.
TEST(StatusDecode, ModeControlPrintsFifteenFieldsAdcmFirstWwseLast) {
  const std::string lines = StatusLines(Group::Main, 0x0F, 0xFFFF);
  EXPECT_EQ(lines,
            "ADCM=1 [1]\r\nFBC=1 [1]\r\nVBC=1 [1]\r\nTRER=1 [1]\r\nTRSR=1 [1]\r\nPLLE=1 [1]\r\n"
            "CER=1 [1]\r\nFMS=1 [1]\r\nFMT=1 [1]\r\nCRCF=1 [1]\r\nFECF=1 [1]\r\nVCC=1 [1]\r\n"
            "RSSC=1 [1]\r\nCCER=1 [1]\r\nWWSE=1 [1]\r\n");
}

// Every register the read list offers has its fields in the table, and no other.
TEST(StatusDecode, TableCoversExactlyTheReadableRegistersWithFields) {
  for (const RegisterDesc& r : RegisterTable()) {
    if (r.slot == 16) continue;
    // Page B 9, 10 and 14 hold byte strings rather than word fields, so they must have no status
    // fields even though they are readable.
    const bool bytes =
        r.group == Group::PageB && (r.number == 9 || r.number == 10 || r.number == 14);
    SCOPED_TRACE(r.listCaption);
    // A register has status fields exactly when it is readable and is not one of those byte pages.
    EXPECT_EQ(!StatusFields(r.group, r.number).empty(), r.readable && !bytes);
  }
}

}  // namespace
}  // namespace rfreg
