// SPDX-License-Identifier: GPL-3.0-or-later
// Init. RF: reset, Load All, standby, the IF filter bank / VCO current / RSSI
// calibrations, the VCO bank calibration, and the report of their results.
#include <array>
#include <chrono>
#include <optional>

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

// The steps of a run, in order, as an interrupted run counts them.
constexpr std::array<const char*, 6> kSteps = {"Reset",
                                               "Load All",
                                               "Standby",
                                               "IF filter, VCO current and RSSI calibration",
                                               "VCO bank calibration",
                                               "Calibration read-out"};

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

// One run of Init. RF, step by step. A step that fails ends the run: it is named in
// the log and the status, and the history gets a row without readings.
class InitRfRun {
 public:
  explicit InitRfRun(Operations& ops)
      : o_(ops),
        panel_(ops.panel_),
        host_(ops.host_),
        savedFrequency_(panel_.Get("RF_freq_0").text),
        f_(LeadingDecimal(savedFrequency_)),  // as the calculator reads it
        failuresBefore_(ops.failures_) {
    record_.time = std::chrono::system_clock::now();
    record_.rfMhz = f_;
  }

  void Run() {
    if (!ResetAndLoad()) return;
    if (!CalibrateFilterVcoCurrentRssi()) return;
    ++done_;
    if (!CalibrateVcoBank()) return;
    ++done_;
    if (!ReadResults()) return;
    ++done_;
    Report();
  }

 private:
  bool StepFailed() const { return o_.failures_ != failuresBefore_; }

  void EndRunning() {
    host_.ShowProgress(false);
    host_.SetMainWindowEnabled(true);
  }

  // A frame held back by an interrupt ends the run as the user asked, which is no
  // failure of the step: the line says how far the run got, as Load All's does.
  bool Failed(const std::string& step) {
    EndRunning();
    if (o_.protocol_.Interrupted()) {
      const std::string line = InterruptedLine();
      o_.Display_Status(line);
      panel_.SetStatus(line);
    } else {
      o_.Display_Status("Init RF: " + step + " failed");
      panel_.SetStatus("Init RF Fail: " + step);
    }
    record_.outcome = CalOutcome::NoResult;
    o_.history_.Add(record_);
    return false;
  }

  // "Init RF interrupted: 1 of 6 steps finished, stopped in Load All (10 of 52
  // registers written)".
  std::string InterruptedLine() const {
    std::string line = "Init RF interrupted: " + std::to_string(done_) + " of " +
                       std::to_string(kSteps.size()) + " steps finished, stopped in " +
                       kSteps[static_cast<size_t>(done_)];
    if (std::string_view(kSteps[static_cast<size_t>(done_)]) == "Load All") {
      line += " (" + std::to_string(o_.loadAll_.written) + " of " +
              std::to_string(LoadAllOrder().size()) + " registers written)";
    }
    return line;
  }

  // After the calibration has begun, a failure puts the image back as a run that
  // completes does: no calibration enable bit stays set to start one at the next write.
  bool CalibrationFailed(const std::string& step) {
    o_.SetModeChecks(false, false, false, false);
    o_.SetRfFrequencyText(savedFrequency_);
    putBack_->Restore();
    return Failed(step);
  }

  // Stops at the first write the board did not take: the next would start a
  // calibration on settings the chip may not have.
  void WriteRegisters(std::initializer_list<int> addresses) {
    for (int a : addresses) {
      if (!o_.DoWriteRegister(a)) return;
    }
  }

  std::optional<uint16_t> ReadMode() {
    const std::optional<uint16_t> mode = o_.ReadWord(ModeControl().number);
    if (!mode) panel_.SetStatus("Read Control Register Fail");
    return mode;
  }

  // Reset, Load All and standby, with the progress window up.
  bool ResetAndLoad() {
    host_.ShowProgress(true);
    host_.SetMainWindowEnabled(false);
    host_.SetProgress(0);
    host_.SetProgressStep("Reset");
    host_.Pump();
    o_.DoOneFrame(CommandOf(CommandId::ResetChip));
    if (StepFailed()) return Failed("Reset");
    ++done_;
    host_.SetProgress(10);
    host_.SetProgressStep("Load All");
    o_.DoLoadAll();
    if (StepFailed()) return Failed("Load All");
    ++done_;
    // Load All put these back; the calibration and the read-outs change them again.
    putBack_.emplace(panel_, Operations::PutBackRegisters());
    host_.SetProgress(60);
    o_.DoOneFrame(CommandOf(CommandId::Standby));
    if (StepFailed()) return Failed("Standby");
    ++done_;
    return true;
  }

  bool CalibrateFilterVcoCurrentRssi() {
    const std::string step = "IF filter, VCO current and RSSI calibration";
    host_.SetProgressStep(step);
    o_.SetModeChecks(true, false, true, true);
    WriteRegisters({ModeControl().number});
    DelaySeconds(0.01);
    if (StepFailed()) return CalibrationFailed(step);
    const std::optional<uint16_t> mode = ReadMode();
    if (!mode) return CalibrationFailed(step);
    o_.CalResults[0] = BitText(*mode, "FBC");
    o_.CalResults[1] = BitText(*mode, "VCC");
    o_.CalResults[2] = BitText(*mode, "RSSC");
    return true;
  }

  // At the three band points, or at the user's frequency; then the user's frequency back.
  bool CalibrateVcoBank() {
    const std::string step = "VCO bank calibration";
    host_.SetProgressStep(step);
    o_.SetModeChecks(false, true, false, false);
    if (f_ >= kBandLow && f_ <= kBandHigh) {
      for (size_t k = 0; k < kBandPoints.size() && !StepFailed(); ++k) {
        CalibrateBankAt(k, kBandPoints[k]);
      }
    } else {
      CalibrateBankAt(0, savedFrequency_);
    }
    if (StepFailed()) return CalibrationFailed(step);
    host_.SetProgress(100);
    const std::optional<uint16_t> mode = ReadMode();
    if (!mode) return CalibrationFailed(step);
    o_.CalResults[3] = BitText(*mode, "VBC");

    o_.SetModeChecks(false, false, false, false);
    o_.SetRfFrequencyText(savedFrequency_);
    WriteRegisters({FrequencyRegister("Text_IP_0"), FrequencyRegister("Text_FP_0")});
    if (StepFailed()) return CalibrationFailed("Restoring the RF frequency");
    DelaySeconds(0.1);
    EndRunning();
    o_.Display_Status("initial completed");
    return true;
  }

  void CalibrateBankAt(size_t k, const std::string& frequency) {
    o_.SetRfFrequencyText(frequency);
    WriteRegisters(
        {FrequencyRegister("Text_IP_0"), FrequencyRegister("Text_FP_0"), ModeControl().number});
    if (StepFailed()) return;
    DelaySeconds(0.01);
    // A failed read leaves the previous values; the run ends on it anyway.
    if (const std::optional<uint16_t> v = o_.ReadWord(Calibration().number)) {
      vb_[k] = Status("0E", "VB", *v);
      vbcf_[k] = Status("0E", "VBCF", *v);
    }
  }

  // The filter bank result, then the VCO current and RSSI results read out through
  // Page A pages.
  bool ReadResults() {
    const uint16_t calibration = o_.ReadWord(Calibration().number).value_or(0);
    fb_ = Status("0E", "FB", calibration);
    fbcf_ = Status("0E", "FBCF", calibration);
    const uint16_t vcbValue = ReadOut("PA0A");
    vcb_ = Status("PA0A", "VCB", vcbValue);
    vccf_ = Status("PA0A", "VCCF", vcbValue);
    const uint16_t rfi = ReadOut("PA03");
    rlm_ = Status("PA03", "RLM", rfi);
    rhm_ = Status("PA03", "RHM", rfi);
    if (StepFailed()) return CalibrationFailed("Reading the calibration results");
    return true;
  }

  // A Page A page with the read-out select choosing what the chip shows there: the
  // page's own number. 0 when it could not be read (the run ends on it).
  uint16_t ReadOut(const char* registerId) {
    const RegisterDesc& readOutSelect = *putBack_->Registers().front();
    const RegisterDesc& rCounter = FieldByControl("Text_PLL6_12").reg;
    const RegisterDesc& page = *FindRegisterById(registerId);
    BoardProtocol& proto = o_.protocol_;
    int32_t select = RegisterCell(panel_.image, readOutSelect);
    Insert(std::span(&Operations::kReadOutSelect, 1), page.number,
           [&](const BitRun&) -> int32_t& { return select; });
    panel_.SetRegister(readOutSelect, select);
    o_.Note(proto.WriteCtrlReg(static_cast<uint8_t>(readOutSelect.number), select));
    o_.Note(proto.WriteCtrlReg(static_cast<uint8_t>(rCounter.number),
                               RegisterCell(panel_.image, rCounter)));
    panel_.MarkReadRow(static_cast<int>(page.group), page.number);
    if (!o_.DoReadRow(page.group, page.number)) return 0;
    return static_cast<uint16_t>(proto.RegReadValue);
  }

  void Report() {
    o_.Display_Status(std::string(fbcf_ ? "FB Cal. Fail" : "FB Cal. OK") +
                      ",FB=" + std::to_string(fb_));
    o_.Display_Status(std::string(vccf_ ? "VC Cal. Fail" : "VC Cal. OK") +
                      ",VCB=" + std::to_string(vcb_));
    // The report's band test uses whole-number limits, unlike the calibration's.
    const bool threeBandPoints = f_ >= 470 && f_ <= 510;
    if (threeBandPoints) {
      const bool failed = vbcf_[0] || vbcf_[1] || vbcf_[2];
      o_.Display_Status(std::string(failed ? "VB Cal. Fail" : "VB Cal. OK") +
                        ",VB=" + std::to_string(vb_[0]) + "," + std::to_string(vb_[1]) + "," +
                        std::to_string(vb_[2]));
    } else {
      o_.Display_Status(std::string(vbcf_[0] ? "VB Cal. Fail" : "VB Cal. OK") +
                        ",VB=" + std::to_string(vb_[0]));
    }
    o_.Display_Status("RLM=" + std::to_string(rlm_));
    o_.Display_Status("RHM=" + std::to_string(rhm_));

    record_.fb = fb_;
    record_.fbcf = fbcf_;
    record_.vcb = vcb_;
    record_.vccf = vccf_;
    record_.vb =
        threeBandPoints ? std::vector<int>{vb_[0], vb_[1], vb_[2]} : std::vector<int>{vb_[0]};
    record_.vbcf = (vbcf_[0] || (threeBandPoints && (vbcf_[1] || vbcf_[2]))) ? 1 : 0;
    record_.rlm = rlm_;
    record_.rhm = rhm_;
    record_.outcome = CalOutcome::Ok;
    if (fbcf_ || vbcf_[0] || vccf_) {
      o_.Note(false);  // the run completes, but a failed calibration is no success
      record_.outcome = CalOutcome::CalibrationError;
    }
    if (record_.outcome == CalOutcome::CalibrationError && o_.calibrationBox_) {
      host_.MessageBox(" Calibration Error!!\r\n\r\nPlease check RF module", "Error Message",
                       MsgIcon::Warning, MsgButtons::Ok);
    }
    o_.history_.Add(record_);
    putBack_->Restore();
    const auto& cal = o_.CalResults;
    panel_.AppendLog("\r\n\r\nFBC=" + cal[0] + "\r\nVCC=" + cal[1] + "\r\nRSSC=" + cal[2] +
                     "\r\nVBC=" + cal[3] + "\r\n");
  }

  Operations& o_;
  Panel& panel_;
  Host& host_;
  const std::string savedFrequency_;
  const double f_;
  const int failuresBefore_;
  int done_ = 0;  // steps of kSteps finished
  CalibrationRecord record_;
  std::optional<PutBack> putBack_;
  std::array<int32_t, 3> vb_{}, vbcf_{};
  int fb_ = 0, fbcf_ = 0, vcb_ = 0, vccf_ = 0, rlm_ = 0, rhm_ = 0;
};

std::vector<const RegisterDesc*> Operations::CalibratedRegisters() {
  return {&ModeControl(),
          &Calibration(),
          FindRegisterById(kReadOutSelect.cell),
          &FieldByControl("Text_PLL6_12").reg,
          FindRegisterById("PA03"),
          FindRegisterById("PA0A")};
}

void Operations::DoInitRF() {
  Display_Status("initial RF chip...");
  if (!Guard()) return;
  InitRfRun(*this).Run();
  // Whether the run ended or stopped half-way, these no longer hold what we last saw.
  for (const RegisterDesc* r : CalibratedRegisters()) chip_.Forget(*r);
}

}  // namespace rfreg
