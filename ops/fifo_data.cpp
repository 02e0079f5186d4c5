// SPDX-License-Identifier: GPL-3.0-or-later
// TX FIFO data from a file, and the TX and RX FIFO transfers in four 16-byte packets.
#include <array>
#include <cstdint>

#include "files/safe_read.h"
#include "model/text.h"
#include "ops/operations.h"

namespace rfreg {

namespace {

// Sixty-four lines of two digits; a file far beyond that is no FIFO data file.
constexpr InputFileKind kFifoFile{"FIFO data file", uint64_t{1} << 20};

// The TX data goes to the board in four packets of 16 bytes.
constexpr int kTxPackets = 4;
constexpr int kPacketBytes = 16;

}  // namespace

bool Operations::LoadFifoFile(const std::string& path, std::string* error) {
  std::string data;
  if (!ReadInputFile(path, kFifoFile, data, error)) return false;
  // Read it all before changing anything, so that a failed read loads nothing.
  size_t start = 0;
  for (size_t index = 0; start < data.size(); ++index) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const uint64_t v = AHex(line);
    if (index < 64 && v <= 255) protocol_.TxFifoData[index] = static_cast<uint8_t>(v);
    start = end + 1;
  }
  return true;
}

void Operations::DoLoadFifoFileDialog() {
  if (dialogFolder.empty()) dialogFolder = programFolder;
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kFifoFileFilter;
  request.initialFolder = dialogFolder;
  request.fileName = dialogFileName;
  const std::optional<std::string> path = host_.FileDialog(request);
  if (!path) {
    result_ = OpResult::Cancelled;
    return;
  }
  dialogFileName = *path;
  std::string error;
  if (!LoadFifoFile(*path, &error)) {
    result_ = OpResult::FileError;
    host_.MessageBox(error, "Load File", MsgIcon::Critical, MsgButtons::Ok);
    return;
  }
  result_ = OpResult::Ok;
}

void Operations::DoWriteTxFifo() {
  gate_.SetFifoEnabled(FifoSide::Tx, false);
  panel_.ClearLog();
  if (Guard()) {
    bool ok = true;
    int sent = 0;  // bytes the board took into its buffer
    for (int p = 1; p <= kTxPackets && ok; ++p) {
      ok = protocol_.WriteFifoPacket(p);
      if (ok) sent += kPacketBytes;
    }
    if (ok) ok = protocol_.WriteTxFifo();
    if (!Note(ok) && protocol_.Interrupted()) {
      // The board copies its buffer into the TX FIFO only on the last frame.
      const std::string line = "Write TX FIFO interrupted: " + std::to_string(sent) + " of " +
                               std::to_string(kTxPackets * kPacketBytes) +
                               " bytes sent to the board, none written to the TX FIFO";
      panel_.SetStatus(line);
      panel_.AppendLog(line + "\r\n");
    } else if (!ok) {
      panel_.SetStatus("Write TX FIFO Fail");
    } else {
      panel_.SetStatus("Write TX FIFO Completed");
      panel_.AppendLog(" > Tx FIFO Reset Pointer\r\n");
      panel_.AppendLog(" ... Ok\r\n");
    }
  }
  gate_.SetFifoEnabled(FifoSide::Tx, true);
}

void Operations::DoReadRxFifo() {
  gate_.SetFifoEnabled(FifoSide::Rx, false);
  panel_.ClearLog();
  if (Guard()) {
    bool ok = protocol_.ReadRxFifo();
    for (int p = 5; p <= 8 && ok; ++p) ok = protocol_.ReadFifoData(p);
    if (!Note(ok)) {
      panel_.SetStatus("Read RX FIFO Fail");
    } else {
      panel_.SetStatus("Read RX FIFO Completed");
      std::string text = " > Read RX FIFO...\r\n\r\n";
      for (uint8_t b : protocol_.RxFifoData) text += "0x" + *HexValueText(b, 2) + "\r\n";
      panel_.AppendLog(text);
      panel_.AppendLog(" ... Ok\r\n");
    }
  }
  gate_.SetFifoEnabled(FifoSide::Rx, true);
}

}  // namespace rfreg
