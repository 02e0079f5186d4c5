// Chip operations: everything that drives the chip through the board. Each public
// function is one button or list click of the window (and one rfreg-cli command).
// They talk to the user only through the Panel (log, status, controls) and the Host.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "link/autoscan.h"
#include "link/protocol.h"
#include "model/host.h"
#include "model/panel.h"

namespace rfreg {

class Operations {
 public:
  Operations(Panel& panel, Host& host);

  Panel& panel() { return panel_; }
  BoardProtocol& protocol() { return protocol_; }
  LinkState& link() { return link_; }

  // True while a board operation runs; a request that arrives meanwhile is refused.
  bool Busy() const { return busy_; }

  // Auto Scan over `ports` (names), opening each with `open`.
  void AutoScan(const std::vector<std::string>& ports, const LinkOpener& open);

  // List clicks: write (List3) and read (List4) of row `row` of group `group`.
  void WriteRow(int group, int row);
  void ReadRow(int group, int row);
  void WriteRegister(int address);

  // Strobe buttons 0..7 ("Sleep" .. "D_Sleep_high"), "Reset IC", "TFR", "RFR".
  void Strobe(int index);
  void ResetChip();
  void ResetTxFifo();
  void ResetRxFifo();

  void LoadAll();
  void InitRF();
  void WriteId();
  void ReadId();

  // "Load File ...": through the Host's file dialog; LoadFifoFile reads a chosen path.
  void LoadFifoFileDialog();
  [[nodiscard]] bool LoadFifoFile(const std::string& path, std::string* error);
  void WriteTxFifo();
  void ReadRxFifo();

  std::array<int32_t, 4> SavedMainRegs{};
  std::array<std::string, 4> CalResults{"0", "0", "0", "0"};

 private:
  Panel& panel_;
  Host& host_;
  BoardProtocol protocol_;
  LinkState link_;
  bool busy_ = false;
};

}  // namespace rfreg
