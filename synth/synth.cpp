// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "model/fields.h"
#include "model/text.h"

namespace rfreg {

namespace {

// Whole numbers handed to the field boxes stay within what a text box can show;
// the box's own guard then clamps them to the field.
int64_t ClampToText(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(v, -9.0e15, 9.0e15)));
}

// An integer conversion that fails (out of range, not a number) gives 0.
int64_t ToIntegerOrZero(double v, int64_t lo, int64_t hi) {
  if (!std::isfinite(v) || v < static_cast<double>(lo) || v >= static_cast<double>(hi) + 1.0) {
    return 0;
  }
  return static_cast<int64_t>(v);
}

// The number a counter label shows. The labels are written by LabelNumber, whose
// very large or small results carry an exponent, so the exponent is read too.
// A field's bits in the register image, as the chip has them.
int64_t ImageBits(const Panel& panel, const char* control, TopBits top = TopBits::Masked) {
  const FieldRef f = FieldByControl(control);
  return Extract(f.field.runs, [&](const BitRun&) { return RegisterCell(panel.image, f.reg); },
                 top);
}

double LabelValue(const Panel& panel, const std::string& label) {
  const std::string& text = panel.Label(label);
  if (auto n = ParseNumber(text)) return *n;
  return LeadingNumber(text);
}

// A frequency box holds digits and a point; whatever follows the leading number (a
// sign, an exponent, blanks from a file) is not read.
double Frequency(const Panel& panel, const char* box) {
  return LeadingDecimal(panel.Get(box).text);
}

// A column's R and N labels; a compare frequency of 0 (or a quotient that is no
// number) leaves both as they were.
void ShowColumn(Panel& panel, int column) {
  const std::string idx = std::to_string(column);
  const double crystal = Frequency(panel, ("crystal_freq_" + idx).c_str());
  const double compare = Frequency(panel, ("compare_freq_" + idx).c_str());
  const double rf = Frequency(panel, ("RF_freq_" + idx).c_str());
  if (compare == 0) return;
  const double r = crystal / compare;
  const double n = rf / compare;
  if (std::isfinite(r)) panel.SetLabel("rcounter_" + idx, LabelNumber(r));
  if (std::isfinite(n)) panel.SetLabel("ncounter_" + idx, LabelNumber(n));
}

void SetBox(Panel& panel, const char* name, int64_t value) {
  panel.SetText(panel.Find(name), DecimalText(value));
}

// A register's cell with one field's bits replaced; `top` as for Insert.
int32_t CellWith(const Panel& panel, const FieldRef& f, int64_t value,
                 TopBits top = TopBits::Masked) {
  int32_t cell = RegisterCell(panel.image, f.reg);
  Insert(f.field.runs, value, [&](const BitRun&) -> int32_t& { return cell; }, top);
  return cell;
}

}  // namespace

std::string LabelNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  return NumberText(value, std::chars_format::general, 15);
}

void CalcSynthesizer(Panel& panel) {
  // Fractional-N column: the values pass through the label texts.
  ShowColumn(panel, 0);
  const double r = LabelValue(panel, "rcounter_0");
  const double n = LabelValue(panel, "ncounter_0");
  const int64_t ip = ToIntegerOrZero(std::trunc(n), INT16_MIN, INT16_MAX);
  const int64_t fp =
      ToIntegerOrZero(std::trunc((n - static_cast<double>(ip)) * 65536), INT32_MIN, INT32_MAX);
  SetBox(panel, "Text_IP_0", ip);
  SetBox(panel, "Text_FP_0", fp);
  // An R below 1 would ask for RFC = -1; the counter cannot divide by less than 1,
  // so the field stays at its smallest setting instead of a negative register value.
  SetBox(panel, "Text_PLL6_12", std::max<int64_t>(ClampToText(std::trunc(r)) - 1, 0));

  // Integer-N column: R rounded half to even, not truncated.
  ShowColumn(panel, 1);
  const int64_t r1 =
      ToIntegerOrZero(std::nearbyint(LabelValue(panel, "rcounter_1")), INT16_MIN, INT16_MAX);
  const double n1 = LabelValue(panel, "ncounter_1");
  SetBox(panel, "Text_PLL5_0", ClampToText(std::trunc(n1)));
  SetBox(panel, "Text_PLL6_0", std::max<int64_t>(r1 - 1, 0));

  // Text_IP has no event of its own: its register takes IP[8:0] here, then its
  // own rule adds the other PLL I fields to the kept low bits.
  const FieldRef ipField = FieldByControl("Text_IP_0");
  const int64_t ipText = ClampToText(LeadingNumber(panel.Get("Text_IP_0").text));
  panel.SetRegister(ipField.reg, CellWith(panel, ipField, ipText));
  panel.EncodeRegister(static_cast<int>(&ipField.reg - RegisterTable().data()));

  // FP's register holds what its box can hold, never a negative number; FP fills it.
  const FieldRef fpField = FieldByControl("Text_FP_0");
  panel.StoreRegister(fpField.reg, CellWith(panel, fpField,
                                            std::clamp<int64_t>(fp, 0, FieldMax(fpField.field)),
                                            TopBits::Own));

  ShowTxDeviation(panel);
  panel.MarkChanged();
}

void ShowTxDeviation(Panel& panel) {
  const double fx = Frequency(panel, "crystal_freq_0") * 1e6;
  const auto fd = static_cast<int>(ImageBits(panel, "Text_Page0_0"));
  const auto fdp = static_cast<int>(ImageBits(panel, "Text_Page0_8"));
  int64_t r = 0;
  if (panel.Get("Check_PLL4_14").checked) {
    r = ImageBits(panel, "Text_PLL6_0") + 1;  // RIC
  } else {
    r = ImageBits(panel, "Text_PLL6_12", TopBits::Own) + 1;  // RFC
  }
  if (r == 0) return;
  const double deviation =
      fx / static_cast<double>(r) * 0.5 * fd * std::ldexp(1.0, fdp) / std::ldexp(1.0, 19) * 4;
  panel.SetLabel("lbl_TxDevFreq_0", LabelNumber(deviation / 1000));
}

void AttachCalculator(Panel& panel) {
  const int compare0 = panel.Find("compare_freq_0");
  const int compare1 = panel.Find("compare_freq_1");
  panel.onFrequencyChanged = [&panel, compare0, compare1](int control) {
    CalcSynthesizer(panel);
    if (control == compare0 || control == compare1) ShowTxDeviation(panel);
  };
  panel.onTxIEncoded = [&panel] { ShowTxDeviation(panel); };
}

}  // namespace rfreg
