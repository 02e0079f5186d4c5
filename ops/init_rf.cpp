// SPDX-License-Identifier: GPL-3.0-or-later
// Init. RF: reset, Load All, standby, the IF filter bank / VCO current / RSSI
// calibrations, the VCO bank calibration, and the report of their results.
#include <array>
#include <chrono>

#include "model/text.h"
#include "ops/operations.h"

namespace rfreg {
namespace {

constexpr uint8_t kModeControl = 0x0F;
constexpr uint8_t kCalibration = 0x0E;
constexpr int kFbcBox = 1, kVbcBox = 2, kVccBox = 11, kRsscBox = 12;

// The VCO bank is calibrated at three points of the 470-510 MHz band.
constexpr std::array<const char*, 3> kBandPoints = {"475.001", "490.001", "505.001"};
constexpr double kBandLow = 470.001, kBandHigh = 510.001;

int Bit(int32_t v, int bit) {
  return (v >> bit) & 1;
}
std::string BitText(int32_t v, int bit) {
  return Bit(v, bit) ? "1" : "0";
}

}  // namespace

void Operations::SetModeChecks(bool fbc, bool vbc, bool vcc, bool rssc) {
  const std::array<std::pair<int, bool>, 4> boxes{
      {{kFbcBox, fbc}, {kVbcBox, vbc}, {kVccBox, vcc}, {kRsscBox, rssc}}};
  int reg = -1;
  for (const auto& [index, checked] : boxes) {
    const int id = Control("Check_Mode_" + std::to_string(index));
    panel_.SetChecked(id, checked);
    reg = panel_.At(id).reg;
  }
  // Once more, so that the register is right even if no box changed.
  panel_.EncodeRegister(reg);
}

void Operations::SetRfFrequencyText(const std::string& text) {
  const int id = Control("RF_freq_0");
  if (panel_.At(id).text == text) {
    panel_.FireEvent(id);  // the calculator runs all the same
  } else {
    panel_.SetText(id, text);
  }
}

void Operations::DoInitRF() {
  Display_Status("initial RF chip...");
  if (!Guard()) return;
  auto& proto = protocol_;
  const std::string savedFrequency = panel_.Get("RF_freq_0").text;
  const double f = LeadingDecimal(savedFrequency);  // as the calculator reads it
  CalibrationRecord record;
  record.time = std::chrono::system_clock::now();
  record.rfMhz = f;

  host_.ShowProgress(true);
  host_.SetMainWindowEnabled(false);
  host_.SetProgress(0);
  host_.SetProgressStep("Reset");
  host_.Pump();

  auto endRunning = [&] {
    host_.ShowProgress(false);
    host_.SetMainWindowEnabled(true);
  };
  // A step that fails ends the run: it is named in the log and the status, and the
  // history gets a row without readings.
  const int failuresBefore = failures_;
  auto stepFailed = [&] { return failures_ != failuresBefore; };
  auto reportFailure = [&](const std::string& step) {
    endRunning();
    Display_Status("Init RF: " + step + " failed");
    panel_.SetStatus("Init RF Fail: " + step);
    record.outcome = CalOutcome::NoResult;
    history_.Add(record);
  };

  DoOneFrame(CommandOfButton("Cmd_Reset"));
  if (stepFailed()) return reportFailure("Reset");
  host_.SetProgress(10);
  host_.SetProgressStep("Load All");
  DoLoadAll();
  if (stepFailed()) return reportFailure("Load All");
  // Load All put these back; the calibration and the read-outs below change them again.
  PutBack putBack(panel_, PutBackRegisters());
  host_.SetProgress(60);
  DoOneFrame(CommandOfButton("Cmd_Strobe_2"));  // standby
  if (stepFailed()) return reportFailure("Standby");

  auto readMode = [&] {
    proto.RegReadValue = 0;
    if (Note(proto.ReadCtrlReg(kModeControl))) return true;
    panel_.SetStatus("Read Control Register Fail");
    return false;
  };
  // Stops at the first write the board did not take: the next would start a
  // calibration on settings the chip may not have.
  auto writeRegisters = [&](std::initializer_list<int> addresses) {
    for (int a : addresses) {
      if (!DoWriteRegister(a)) return;
    }
  };
  // After the calibration has begun, a failure puts the image back as a run that
  // completes does: no calibration enable bit stays set to start one at the next write.
  auto calibrationFailed = [&](const std::string& step) {
    SetModeChecks(false, false, false, false);
    SetRfFrequencyText(savedFrequency);
    putBack.Restore();
    reportFailure(step);
  };

  // IF filter bank, VCO current and RSSI calibrations.
  const std::string firstCalibration = "IF filter, VCO current and RSSI calibration";
  host_.SetProgressStep(firstCalibration);
  SetModeChecks(true, false, true, true);
  writeRegisters({kModeControl});
  DelaySeconds(0.01);
  if (stepFailed() || !readMode()) return calibrationFailed(firstCalibration);
  CalResults[0] = BitText(proto.RegReadValue, 1);
  CalResults[1] = BitText(proto.RegReadValue, 11);
  CalResults[2] = BitText(proto.RegReadValue, 12);

  // VCO bank calibration, at the three band points or at the user's frequency.
  const std::string bankCalibration = "VCO bank calibration";
  host_.SetProgressStep(bankCalibration);
  SetModeChecks(false, true, false, false);
  std::array<int32_t, 3> vb{}, vbcf{};
  auto calibrateBank = [&](size_t k, const std::string& frequency) {
    SetRfFrequencyText(frequency);
    writeRegisters({0x01, 0x02, kModeControl});
    if (stepFailed()) return;
    DelaySeconds(0.01);
    Note(proto.ReadCtrlReg(kCalibration));  // a failed read leaves the previous value
    vb[k] = (proto.RegReadValue >> 5) & 7;
    vbcf[k] = Bit(proto.RegReadValue, 8);
  };
  if (f >= kBandLow && f <= kBandHigh) {
    for (size_t k = 0; k < kBandPoints.size() && !stepFailed(); ++k) {
      calibrateBank(k, kBandPoints[k]);
    }
  } else {
    calibrateBank(0, savedFrequency);
  }
  if (stepFailed()) return calibrationFailed(bankCalibration);
  host_.SetProgress(100);
  if (!readMode()) return calibrationFailed(bankCalibration);
  CalResults[3] = BitText(proto.RegReadValue, 2);

  SetModeChecks(false, false, false, false);
  SetRfFrequencyText(savedFrequency);
  writeRegisters({0x01, 0x02});
  if (stepFailed()) return calibrationFailed("Restoring the RF frequency");
  DelaySeconds(0.1);
  endRunning();
  Display_Status("initial completed");

  Note(proto.ReadCtrlReg(kCalibration));
  const int fb = proto.RegReadValue & 0x0F;
  const int fbcf = Bit(proto.RegReadValue, 4);

  // The VCO current and RSSI results are read out through Page A 10 and 3, with
  // bits 15:12 of 0x05 choosing what the chip shows there.
  const RegisterDesc& readOutSelect = *putBack.Registers().front();
  auto readOut = [&](int32_t select, int page) {
    const auto& main = panel_.image.MainReg;
    panel_.SetRegister(readOutSelect, (main[kReadOutSelect] & 0x0FFF) | select);
    Note(proto.WriteCtrlReg(kReadOutSelect, main[kReadOutSelect]));
    Note(proto.WriteCtrlReg(0x06, main[0x06]));
    panel_.MarkReadRow(1, page);
    DoReadRow(1, page);
    return proto.RegReadValue;
  };
  const int32_t vcbValue = readOut(0xA000, 10);
  const int vcb = vcbValue & 0x0F;
  const int vccf = Bit(vcbValue, 4);
  const int32_t rfi = readOut(0x3000, 3);
  const int rlm = rfi & 0xFF;
  const int rhm = (rfi >> 8) & 0xFF;
  if (stepFailed()) return calibrationFailed("Reading the calibration results");

  Display_Status(std::string(fbcf ? "FB Cal. Fail" : "FB Cal. OK") + ",FB=" + std::to_string(fb));
  Display_Status(std::string(vccf ? "VC Cal. Fail" : "VC Cal. OK") + ",VCB=" + std::to_string(vcb));
  // The report's band test uses whole-number limits, unlike the calibration's.
  const bool threeBandPoints = f >= 470 && f <= 510;
  if (threeBandPoints) {
    const bool failed = vbcf[0] || vbcf[1] || vbcf[2];
    Display_Status(std::string(failed ? "VB Cal. Fail" : "VB Cal. OK") +
                   ",VB=" + std::to_string(vb[0]) + "," + std::to_string(vb[1]) + "," +
                   std::to_string(vb[2]));
  } else {
    Display_Status(std::string(vbcf[0] ? "VB Cal. Fail" : "VB Cal. OK") +
                   ",VB=" + std::to_string(vb[0]));
  }
  Display_Status("RLM=" + std::to_string(rlm));
  Display_Status("RHM=" + std::to_string(rhm));

  record.fb = fb;
  record.fbcf = fbcf;
  record.vcb = vcb;
  record.vccf = vccf;
  record.vb = threeBandPoints ? std::vector<int>{vb[0], vb[1], vb[2]} : std::vector<int>{vb[0]};
  record.vbcf = (vbcf[0] || (threeBandPoints && (vbcf[1] || vbcf[2]))) ? 1 : 0;
  record.rlm = rlm;
  record.rhm = rhm;
  record.outcome = CalOutcome::Ok;
  if (fbcf || vbcf[0] || vccf) {
    Note(false);  // the run completes, but a failed calibration is no success
    record.outcome = CalOutcome::CalibrationError;
  }
  if (record.outcome == CalOutcome::CalibrationError && calibrationBox_) {
    host_.MessageBox(" Calibration Error!!\r\n\r\nPlease check RF module", "Error Message",
                     MsgIcon::Warning, MsgButtons::Ok);
  }
  history_.Add(record);
  putBack.Restore();
  panel_.AppendLog("\r\n\r\nFBC=" + CalResults[0] + "\r\nVCC=" + CalResults[1] +
                   "\r\nRSSC=" + CalResults[2] + "\r\nVBC=" + CalResults[3] + "\r\n");
}

}  // namespace rfreg
