// SPDX-License-Identifier: GPL-3.0-or-later
// Init. RF: reset, Load All, standby, the IF filter bank / VCO current / RSSI
// calibrations, the VCO bank calibration, and the report of their results.
#include <array>
#include <chrono>

#include "model/text.h"
#include "ops/operations.h"

namespace rfreg {
namespace {

// The calibration enables of the mode control register, and where the results are.
const FieldDesc& ModeField(std::string_view name) {
  return FieldByName("0F", name).field;
}
const RegisterDesc& ModeControl() {
  return FieldByName("0F", "FBC").reg;
}
const RegisterDesc& Calibration() {
  return *FindRegisterById("0E");
}
// The main registers the synthesizer's integer and fractional part go to.
int FrequencyRegister(const char* box) {
  return FieldByControl(box).reg.number;
}

// The VCO bank is calibrated at three points of the 470-510 MHz band.
constexpr std::array<const char*, 3> kBandPoints = {"475.001", "490.001", "505.001"};
constexpr double kBandLow = 470.001, kBandHigh = 510.001;

// A field's value in a register value read back.
int Bits(const std::vector<BitRun>& runs, int32_t v) {
  return static_cast<int>(Extract(runs, [&](const BitRun&) { return v; }));
}
int Status(std::string_view registerId, std::string_view name, int32_t v) {
  const BitRun& run = StatusFieldByName(registerId, name).bits;
  return static_cast<int>(Extract(std::span(&run, 1), [&](const BitRun&) { return v; }));
}
std::string BitText(int32_t v, std::string_view name) {
  return Bits(ModeField(name).runs, v) ? "1" : "0";
}

}  // namespace

void Operations::SetModeChecks(bool fbc, bool vbc, bool vcc, bool rssc) {
  const std::array<std::pair<std::string_view, bool>, 4> boxes{
      {{"FBC", fbc}, {"VBC", vbc}, {"VCC", vcc}, {"RSSC", rssc}}};
  int reg = -1;
  for (const auto& [name, checked] : boxes) {
    const int id = Control(ControlName(ModeField(name)));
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

  DoOneFrame(CommandOf(CommandId::ResetChip));
  if (stepFailed()) return reportFailure("Reset");
  host_.SetProgress(10);
  host_.SetProgressStep("Load All");
  DoLoadAll();
  if (stepFailed()) return reportFailure("Load All");
  // Load All put these back; the calibration and the read-outs below change them again.
  PutBack putBack(panel_, PutBackRegisters());
  host_.SetProgress(60);
  DoOneFrame(CommandOf(CommandId::Standby));
  if (stepFailed()) return reportFailure("Standby");

  auto readMode = [&] {
    if (ReadWord(ModeControl().number)) return true;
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
  writeRegisters({ModeControl().number});
  DelaySeconds(0.01);
  if (stepFailed() || !readMode()) return calibrationFailed(firstCalibration);
  CalResults[0] = BitText(proto.RegReadValue, "FBC");
  CalResults[1] = BitText(proto.RegReadValue, "VCC");
  CalResults[2] = BitText(proto.RegReadValue, "RSSC");

  // VCO bank calibration, at the three band points or at the user's frequency.
  const std::string bankCalibration = "VCO bank calibration";
  host_.SetProgressStep(bankCalibration);
  SetModeChecks(false, true, false, false);
  std::array<int32_t, 3> vb{}, vbcf{};
  auto calibrateBank = [&](size_t k, const std::string& frequency) {
    SetRfFrequencyText(frequency);
    writeRegisters({FrequencyRegister("Text_IP_0"), FrequencyRegister("Text_FP_0"),
                    ModeControl().number});
    if (stepFailed()) return;
    DelaySeconds(0.01);
    // A failed read leaves the previous value.
    Note(proto.ReadCtrlReg(static_cast<uint8_t>(Calibration().number)));
    vb[k] = Status("0E", "VB", proto.RegReadValue);
    vbcf[k] = Status("0E", "VBCF", proto.RegReadValue);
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
  CalResults[3] = BitText(proto.RegReadValue, "VBC");

  SetModeChecks(false, false, false, false);
  SetRfFrequencyText(savedFrequency);
  writeRegisters({FrequencyRegister("Text_IP_0"), FrequencyRegister("Text_FP_0")});
  if (stepFailed()) return calibrationFailed("Restoring the RF frequency");
  DelaySeconds(0.1);
  endRunning();
  Display_Status("initial completed");

  Note(proto.ReadCtrlReg(static_cast<uint8_t>(Calibration().number)));
  const int fb = Status("0E", "FB", proto.RegReadValue);
  const int fbcf = Status("0E", "FBCF", proto.RegReadValue);

  // The VCO current and RSSI results are read out through Page A pages, with the
  // read-out select choosing what the chip shows there: the page's own number.
  const RegisterDesc& readOutSelect = *putBack.Registers().front();
  const RegisterDesc& rCounter = FieldByControl("Text_PLL6_12").reg;
  auto readOut = [&](const char* registerId) {
    const RegisterDesc& page = *FindRegisterById(registerId);
    int32_t select = RegisterCell(panel_.image, readOutSelect);
    Insert(std::span(&kReadOutSelect, 1), page.number,
           [&](const BitRun&) -> int32_t& { return select; });
    panel_.SetRegister(readOutSelect, select);
    Note(proto.WriteCtrlReg(static_cast<uint8_t>(readOutSelect.number), select));
    Note(proto.WriteCtrlReg(static_cast<uint8_t>(rCounter.number),
                            RegisterCell(panel_.image, rCounter)));
    panel_.MarkReadRow(static_cast<int>(page.group), page.number);
    DoReadRow(page.group, page.number);
    return proto.RegReadValue;
  };
  const int32_t vcbValue = readOut("PA0A");
  const int vcb = Status("PA0A", "VCB", vcbValue);
  const int vccf = Status("PA0A", "VCCF", vcbValue);
  const int32_t rfi = readOut("PA03");
  const int rlm = Status("PA03", "RLM", rfi);
  const int rhm = Status("PA03", "RHM", rfi);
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
