// SPDX-License-Identifier: GPL-3.0-or-later
// The Panel: the whole editable state of the main window, without a window.
// It holds the register image, the three register lists, every control's state,
// the labels, the log and the status text, and runs the field editing rule
// (model/encode.cpp) whenever a control changes, exactly as a user's edit would.
// All of it is read freely and changed only through operations that notify.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"
#include "model/text.h"

namespace rfreg {

struct RegisterImage {
  std::array<int32_t, 31> MainReg{};
  std::array<int32_t, 17> PageAReg{};
  std::array<int32_t, 33> PageBReg{};
  bool operator==(const RegisterImage&) const = default;
};

// What a control is for. Field controls belong to a register; the others are read
// directly by the operations that use them.
enum class ControlRole { Field, Frequency, IdCode, ByteBox };

struct Control {
  std::string name;  // "Check_PLL4_15", "Text_SDR", "RF_freq_0", "Text_IDcode_7"
  FieldKind kind = FieldKind::Text;
  ControlRole role = ControlRole::Field;
  int reg = -1;    // index into RegisterTable() (field controls)
  int field = -1;  // index into that register's fields
  bool checked = false;
  int option = 0;  // combo boxes: selected position (always a valid position)
  std::string text;
  int maxChars = 0;  // most characters a user may type (0 = no limit)
  KeyFilter filter = KeyFilter::None;
};

// Whether a box with `length` characters stays within what a user may type into it.
inline bool FitsTyped(const Control& c, size_t length) {
  return c.maxChars <= 0 || length <= static_cast<size_t>(c.maxChars);
}

// The field a field control edits; throws std::logic_error for other controls.
const FieldDesc& FieldOf(const Control& c);

// Receives every change of the Panel's visible state; the window mirrors it.
class PanelObserver {
 public:
  virtual ~PanelObserver() = default;
  virtual void ControlChanged(int /*control*/) {}
  virtual void RowChanged(int /*slot*/) {}
  virtual void LabelChanged(const std::string& /*name*/) {}
  virtual void LogChanged() {}
  virtual void StatusChanged() {}
  virtual void SelectionChanged() {}
  // A cell of the register image (index: address or page) changed.
  virtual void CellChanged(Group /*group*/, int /*index*/) {}
  virtual void DirtyChanged() {}
};

// Register list rows of one group, as the three side-by-side lists show them.
struct ListGroup {
  std::vector<int> rowSlots;       // slot of each row
  std::vector<std::string> rows;   // List1: caption, or caption + separator + "0x" + value
  std::vector<std::string> write;  // List3: "Load" / "----"
  std::vector<std::string> read;   // List4: "Read" / "----"
};

// Which register frame is in front, and which list rows are selected.
struct Selection {
  int listTab = 0;                // register list tab: 0 Main, 1 PageA, 2 PageB
  int visibleFrames = 0;          // which frame stack is shown: 0 main, 1 Page A, 2 Page B
  std::array<int, 3> frameTab{};  // current frame of each stack
  std::array<int, 3> selectedRow{-1, -1, -1};     // List1 selection per group
  std::array<int, 3> markedWriteRow{-1, -1, -1};  // List3 row marked by Load All
  std::array<int, 3> markedReadRow{-1, -1, -1};   // List4 row marked by Init. RF
  int commandTab = 1;                             // 0 "Frequency Setup", 1 "Strobe Command"
};

inline constexpr char kLabelName[] = "Korvath_20210413";
// The labels the Panel keeps, in the order the command line prints them.
inline constexpr const char* kPanelLabels[] = {"rcounter_0", "ncounter_0",      "rcounter_1",
                                               "ncounter_1", "lbl_TxDevFreq_0", "lbl_FIFO_0",
                                               "caption"};
inline constexpr char kLabelVersion[] = "2016.7.19";

// What a user can set in one control.
struct ControlValue {
  bool checked = false;
  int option = 0;
  std::string text;
  bool operator==(const ControlValue&) const = default;
};

// The settings at one moment, as undo and redo put them back: the register image,
// the list values and rows, every control and the labels. The log, the status text,
// the selection, the caption and ConfigDirty are not settings.
struct SettingsSnapshot {
  RegisterImage image;
  std::array<std::string, 256> listValue;
  std::array<std::vector<std::string>, 3> rows;
  std::vector<ControlValue> controls;  // by control id
  std::map<std::string, std::string> labels;
  bool operator==(const SettingsSnapshot&) const = default;
};

class Panel {
  // The state, declared first so that the read-only views below refer to it.
  RegisterImage image_;
  std::array<std::string, 256> regListName_;
  std::array<std::string, 256> regListValue_;
  int16_t dirty_ = 0;

 public:
  Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Register image and lists, read-only: every change goes through the operations below.
  const RegisterImage& image{image_};
  const std::array<std::string, 256>& RegListName{regListName_};    // by slot
  const std::array<std::string, 256>& RegListValue{regListValue_};  // by slot: "0020"
  const int16_t& ConfigDirty{dirty_};                               // 0 unchanged, -1 changed

  // One cell of the image (index: address or page; checked, std::out_of_range otherwise).
  void SetCell(Group group, int index, int32_t value);
  void SetRegister(const RegisterDesc& r, int32_t value) { SetCell(r.group, r.number, value); }
  // The register's list text from its cell (a value without a text keeps the old
  // one), then its row rebuilt.
  void WriteListText(const RegisterDesc& r);
  // SetRegister, then WriteListText: a value stored as an edit would store it.
  void StoreRegister(const RegisterDesc& r, int32_t value);
  // The value text of a list row, then the row rebuilt.
  void SetRowValueText(int slot, std::string text);
  // The register's list row from its cell when they differ, and nothing else: no
  // selection moves and the unsaved mark stays (a read that keeps a page selected).
  void ShowCellInList(const RegisterDesc& r);
  SettingsSnapshot Snapshot() const;
  // Puts a snapshot back as it was, notifying every cell, control, row and label that
  // differs; no control event runs and ConfigDirty is left to the caller.
  void Restore(const SettingsSnapshot& snapshot);
  void MarkChanged();    // ConfigDirty -1
  void MarkUnchanged();  // ConfigDirty 0

  const ListGroup& List(int group) const { return lists_[group]; }
  const Selection& Sel() const { return sel_; }
  // Rebuilds one list row from its caption and value text and marks the settings changed.
  void RefreshRegRow(int slot);
  // A click in List1(group): brings the register's frame to the front.
  void SelectListRow(int group, int row);
  void ShowListTab(int group);
  void MarkWriteRow(int group, int row);
  void MarkReadRow(int group, int row);
  void ShowCommandTab(int tab);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  const Control& At(int id) const { return controls_[id]; }
  int Find(std::string_view name) const;  // -1 when unknown
  // The id of a control that must exist: throws std::out_of_range naming it otherwise.
  int Id(std::string_view name) const;
  const Control& Get(std::string_view name) const;  // throws std::out_of_range when unknown
  // The control ids of one register's fields, in table order.
  const std::vector<int>& FieldControls(int reg) const { return fieldControls_[reg]; }

  // Program or user changes: each runs the control's event when the state changes.
  void SetChecked(int id, bool checked);
  void SetOption(int id, int option);  // refused (no change) when out of range
  void SetText(int id, std::string text);
  // Typing: clears the box, then types each character through the box's key filter
  // and length limit, running the Change event after every accepted character.
  void TypeText(int id, std::string_view text);
  // Runs a control's event without changing it (Click or Change).
  void FireEvent(int id);

  const std::string& Label(const std::string& name) const;
  void SetLabel(const std::string& name, std::string text);
  const std::map<std::string, std::string>& Labels() const { return labels_; }

  const std::string& Log() const { return log_; }
  size_t LogInsertionPoint() const { return logInsert_; }
  void ClearLog();                        // whole text replaced: insertion point to 0
  void AppendLog(std::string_view text);  // added at the end; insertion point to 0
  void InsertLog(std::string_view text);  // at the insertion point, which moves past it
  void SetLogText(std::string text);      // whole text replaced: insertion point to 0

  const std::string& Status() const { return status_; }
  void SetStatus(std::string text);

  void AddObserver(PanelObserver* o) { observers_.push_back(o); }
  void RemoveObserver(PanelObserver* o);
  // Called for a Change of a calculator box (crystal_freq, compare_freq, RF_freq).
  std::function<void(int control)> onFrequencyChanged;
  // Called at the end of every run of the TX I rule (the TX deviation display).
  std::function<void()> onTxIEncoded;

  // The field editing rule of one register (index into RegisterTable()): guard,
  // compute, store. `trigger` is the control whose event runs it, -1 for an explicit run.
  void EncodeRegister(int reg, int trigger = -1);

 private:
  void BuildControls();
  void BuildLists();
  // A list row's text from its caption and value text.
  void RebuildRow(const RegisterDesc& r);
  void RaiseEvent(int id);
  void NotifyControl(int id);
  void NotifyRow(int slot);
  void NotifySelection();
  void NotifyLog();

  std::vector<Control> controls_;
  std::map<std::string, int, std::less<>> byName_;
  std::vector<std::vector<int>> fieldControls_;
  std::vector<std::vector<int>> triggers_;  // per control: registers its event runs
  std::array<ListGroup, 3> lists_;
  Selection sel_;
  std::map<std::string, std::string> labels_;
  std::string log_;
  size_t logInsert_ = 0;
  std::string status_;
  std::vector<PanelObserver*> observers_;
};

// Registers changed for the length of an operation (page selects, page windows,
// read-out selects) and put back when the scope ends, unless kept.
class PutBack {
 public:
  PutBack(Panel& panel, std::vector<const RegisterDesc*> registers);
  ~PutBack();
  PutBack(const PutBack&) = delete;
  PutBack& operator=(const PutBack&) = delete;

  // The values saved when the scope began, in the order given.
  const std::vector<int32_t>& Saved() const { return saved_; }
  const std::vector<const RegisterDesc*>& Registers() const { return registers_; }
  // The current values stay, and the lists show them.
  void Keep();
  // The saved values go back now rather than at the end of the scope, into the image
  // and the lists.
  void Restore();

 private:
  Panel& panel_;
  std::vector<const RegisterDesc*> registers_;
  std::vector<int32_t> saved_;
  bool kept_ = false;
};

// Register cell for a register of the table (MainReg/PageAReg/PageBReg by group).
int32_t RegisterCell(const RegisterImage& image, const RegisterDesc& r);

}  // namespace rfreg
