// Receipt commands that ask the printer to draw a symbol or a line itself: barcodes (with
// automatic Code 128 code sets), QR codes in the native and the GS ( k dialects, two QR codes
// side by side, PDF417 and horizontal lines. Each is one whole command sequence; the full data
// always goes out, even where a length field wraps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "printer/CommandBytes.h"

namespace zorvane::receipt {

// 1D 6B t n data, with n the data length's low byte.
Command BarcodeCommand(int32_t type, std::string_view data);
// Code 128 (type 0x49) with the code sets chosen for the data.
Command Code128AutoCommand(std::string_view data);
// 1D 6B 61 v e nL nH data.
Command QrCodeCommand(int32_t version, int32_t errorCorrectionLevel, std::string_view data);
// GS ( k: module size, error-correction level (48 + level - 1), store the data, print.
Command EpsonQrCodeCommand(int32_t moduleSize, int32_t errorCorrectionLevel, std::string_view data);
Command EpsonPdf417Command(int32_t columns, int32_t rows, int32_t moduleWidth, int32_t rowHeight,
                           int32_t errorCorrectionLevel, int32_t options, std::string_view data);

// One symbol of the double QR command.
struct PairedQr {
  int32_t position;
  int32_t parameter1;
  int32_t parameter2;
  std::string_view data;
};
// 1F 51 02 p, then each symbol: position and data length big-endian, the two one-byte
// parameters second-first, the data.
Command DoubleQrCodeCommand(int32_t sharedParameter, const PairedQr& first, const PairedQr& second);

// 1D 27 01 xL xH yL yH repeated `thickness` times; nullopt for a thickness below 1 or one
// whose command would not fit a single write.
bool HorizontalLineThicknessFits(int32_t thickness);
std::optional<Command> HorizontalLineCommand(int32_t start, int32_t end, int32_t thickness);

// 1D 27 c, then start and end of each line; c is the count's low byte and that many lines
// follow, so the command stays well-formed for any count.
Command LinesAtOneRowCommand(int32_t lineCount, const int32_t* starts, const int32_t* ends);

}  // namespace zorvane::receipt
