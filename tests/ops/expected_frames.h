// SPDX-License-Identifier: GPL-3.0-or-later
// Frames the board receives from Load All and Init. RF with the start-up settings,
// in wire order, without their closing CR.
#pragma once

#include <string>
#include <vector>

namespace rfreg::testing {

inline const std::vector<std::string> kLoadAllStartupFrames = {
    // 0x00..0x07
    "$WC000020",
    "$WC010021",
    "$WC02D800",
    "$WC030000",
    "$WC040620",
    "$WC050024",
    "$WC060000",
    "$WC070000",
    // Page A 0..15: page select, then 0x08
    "$WC070000",
    "$WC081540",
    "$WC071000",
    "$WC080000",
    "$WC072000",
    "$WC080000",
    "$WC073000",
    "$WC080000",
    "$WC074000",
    "$WC080000",
    "$WC075000",
    "$WC080000",
    "$WC076000",
    "$WC080000",
    "$WC077000",
    "$WC080000",
    "$WC078000",
    "$WC080000",
    "$WC079000",
    "$WC080000",
    "$WC07A000",
    "$WC080000",
    "$WC07B000",
    "$WC080000",
    "$WC07C000",
    "$WC080000",
    "$WC07D000",
    "$WC08403F",
    "$WC07E000",
    "$WC081285",
    "$WC07F000",
    "$WC080000",
    // Page B 0..20: page select, then 0x09 or its byte register
    "$WC070000",
    "$WC090037",
    "$WC070080",
    "$WC090000",
    "$WC070100",
    "$WC090000",
    "$WC070180",
    "$WC091800",
    "$WC070200",
    "$WC090000",
    "$WC070280",
    "$WC090000",
    "$WC070300",
    "$WC090000",
    "$WC070380",
    "$WC090000",
    "$WC070400",
    "$WC090000",
    "$WC070480",
    "$WB091000000000000000000000000000000000",
    "$WC070500",
    "$WB091000000000000000000000000000000000",
    "$WC070580",
    "$WC090000",
    "$WC070600",
    "$WB09110000000000000000000000000000000000",
    "$WC070680",
    "$WC090000",
    "$WC070700",
    "$WB0903000000",
    "$WC070780",
    "$WC090000",
    "$WC070800",
    "$WC090000",
    "$WC070880",
    "$WC090000",
    "$WC070900",
    "$WC090000",
    "$WC070980",
    "$WC090000",
    "$WC070A00",
    "$WC090000",
    // 0x0A..0x0F, then the 4-byte ID
    "$WC0A1890",
    "$WC0B500B",
    "$WC0C0000",
    "$WC0D0002",
    "$WC0E0000",
    "$WC0F0000",
    "$WI00000000",
};

// Init. RF: reset, Load All, standby, the first calibration, the VCO bank calibration
// (`bank`), the user's synthesizer registers back (`userPll`: 0x01 then 0x02 as eight
// hex digits), and the two Page A read-outs.
inline std::vector<std::string> InitRfFrames(const std::vector<std::string>& bank,
                                             const std::string& userPll) {
  std::vector<std::string> frames = {"$S0"};
  frames.insert(frames.end(), kLoadAllStartupFrames.begin(), kLoadAllStartupFrames.end());
  // Load All sends the synthesizer registers of the user's frequency.
  frames[2] = "$WC01" + userPll.substr(0, 4);
  frames[3] = "$WC02" + userPll.substr(4);
  for (const char* f : {"$WS02", "$WC0F1802", "$RC0F"}) frames.push_back(f);
  frames.insert(frames.end(), bank.begin(), bank.end());
  frames.push_back("$RC0F");
  frames.push_back("$WC01" + userPll.substr(0, 4));
  frames.push_back("$WC02" + userPll.substr(4));
  for (const char* f : {"$RC0E", "$WC05A024", "$WC060000", "$WC07A000", "$RC08", "$WC053024",
                        "$WC060000", "$WC073000", "$RC08"}) {
    frames.push_back(f);
  }
  return frames;
}

inline const std::vector<std::string> kBankAt4332 = {"$WC010021", "$WC02D800", "$WC0F0004",
                                                     "$RC0E"};
inline const std::vector<std::string> kBankAt490 = {
    "$WC010025", "$WC021C05", "$WC0F0004", "$RC0E",   // 475.001
    "$WC010026", "$WC024805", "$WC0F0004", "$RC0E",   // 490.001
    "$WC010027", "$WC027405", "$WC0F0004", "$RC0E"};  // 505.001

// The log an Init. RF leaves with the simulated chip's results, for the VB line given.
inline std::string InitRfLog(const std::string& vbLine) {
  return "FB Cal. OK,FB=8\r\nVC Cal. OK,VCB=9\r\n" + vbLine +
         "\r\nRLM=60\r\nRHM=140\r\n"
         " > Read Address Page A(3) ...\r\n\r\n1000,1100,0011,1100\r\n"
         "RLM[7:0]=60 [00111100]\r\nRHM[7:0]=140 [10001100]\r\n"
         "\r\n\r\nFBC=0\r\nVCC=0\r\nRSSC=0\r\nVBC=0\r\n";
}

}  // namespace rfreg::testing
