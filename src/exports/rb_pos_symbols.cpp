// The RB_Pos_* exports that ask the printer to draw a symbol or a line itself: barcodes (with
// automatic Code 128 code sets), QR codes in the native and the GS ( k dialects, two QR codes
// side by side, PDF417 and horizontal lines. Each builds its whole command sequence and sends
// it with one write; the full data always goes out, even where a length field wraps.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "exports/PosCommandExport.h"
#include "printer/barcode/Code128Auto.h"

using namespace zorvane;

namespace {

constexpr uint8_t kBarcodeTypeCode128 = 0x49;

void AppendBytes(Command& command, std::string_view bytes) {
  command.insert(command.end(), bytes.begin(), bytes.end());
}

// A data length for a length field; the fields keep only its low 8 or 16 bits.
int32_t LengthField(size_t length) {
  return static_cast<int32_t>(length & 0xFFFFFFFFu);
}

// 1D 6B t n data, with n the data length's low byte.
Command Barcode(uint8_t type, const std::vector<uint8_t>& data) {
  // Sized up front: GCC 12 misreads an insert after a braced initialisation as an overflow.
  Command command(4 + data.size());
  command[0] = 0x1D;
  command[1] = 0x6B;
  command[2] = type;
  command[3] = LowByte(LengthField(data.size()));
  std::copy(data.begin(), data.end(), command.begin() + 4);
  return command;
}

// One GS ( k command: 1D 28 6B pL pH followed by `body` (pL pH = the body's length).
void AppendGsParenK(Command& command, std::initializer_list<uint8_t> body) {
  command.insert(command.end(), {0x1D, 0x28, 0x6B});
  AppendLE16(command, static_cast<int32_t>(body.size()));
  command.insert(command.end(), body);
}

// The store-data command of the GS ( k family: p = data length + 3.
void AppendGsParenKStore(Command& command, uint8_t symbol, std::string_view data) {
  command.insert(command.end(), {0x1D, 0x28, 0x6B});
  AppendLE16(command, LengthField(data.size() + 3));
  command.insert(command.end(), {symbol, 0x50, 0x30});
  AppendBytes(command, data);
}

// 1D 27 01 xL xH yL yH: one horizontal line from `start` to `end`.
void AppendHorizontalLine(Command& command, int32_t start, int32_t end) {
  command.insert(command.end(), {0x1D, 0x27, 0x01});
  AppendLE16(command, start);
  AppendLE16(command, end);
}

constexpr size_t kHorizontalLineSize = 7;

// One symbol of the double QR command: position and data length big-endian, then the two
// one-byte parameters second-first, then the data.
void AppendQrOfPair(Command& command, int32_t position, int32_t first, int32_t second,
                    std::string_view data) {
  AppendBE16(command, position);
  AppendBE16(command, LengthField(data.size()));
  command.push_back(LowByte(second));
  command.push_back(LowByte(first));
  AppendBytes(command, data);
}

}  // namespace

extern "C" {

int RB_Pos_PrintBarcode(RB_HANDLE handle, int32_t barcode_type, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    const std::string_view text(data);
    return Barcode(LowByte(barcode_type), std::vector<uint8_t>(text.begin(), text.end()));
  });
}

int RB_Pos_PrintBarcode_Code128Auto(RB_HANDLE handle, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(
      handle, [&] { return Barcode(kBarcodeTypeCode128, barcode::EncodeCode128Auto(data)); });
}

int RB_Pos_PrintQRCode(RB_HANDLE handle, int32_t version, int32_t error_correction_level,
                       const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    const std::string_view text(data);
    Command command{0x1D, 0x6B, 0x61, LowByte(version), LowByte(error_correction_level)};
    AppendLE16(command, LengthField(text.size()));
    AppendBytes(command, text);
    return command;
  });
}

// Module size, error-correction level (48 + level - 1), store the data, print the symbol.
int RB_Pos_PrintQRCodeUseEpsonCmd(RB_HANDLE handle, int32_t module_size,
                                  int32_t error_correction_level, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    Command command;
    AppendGsParenK(command, {0x31, 0x43, LowByte(module_size)});
    AppendGsParenK(command,
                   {0x31, 0x45, static_cast<uint8_t>(LowByte(error_correction_level) + 47)});
    AppendGsParenKStore(command, 0x31, data);
    AppendGsParenK(command, {0x31, 0x51, 0x30});
    return command;
  });
}

int RB_Pos_PrintPDF417BarcodeUseEpsonCmd(RB_HANDLE handle, int32_t columns, int32_t rows,
                                         int32_t module_width, int32_t row_height,
                                         int32_t error_correction_level, int32_t options,
                                         const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    Command command;
    AppendGsParenK(command, {0x30, 0x41, LowByte(columns)});
    AppendGsParenK(command, {0x30, 0x42, LowByte(rows)});
    AppendGsParenK(command, {0x30, 0x43, LowByte(module_width)});
    AppendGsParenK(command, {0x30, 0x44, LowByte(row_height)});
    AppendGsParenK(command,
                   {0x30, 0x45, 0x30, static_cast<uint8_t>(LowByte(error_correction_level) + 48)});
    AppendGsParenK(command, {0x30, 0x46, LowByte(options)});
    AppendGsParenKStore(command, 0x30, data);
    AppendGsParenK(command, {0x30, 0x51, 0x30});
    return command;
  });
}

int RB_Pos_PrintDoubleQRCode(RB_HANDLE handle, int32_t shared_parameter, int32_t first_position,
                             int32_t first_parameter1, int32_t first_parameter2,
                             const char* first_data, int32_t second_position,
                             int32_t second_parameter1, int32_t second_parameter2,
                             const char* second_data) {
  if (first_data == nullptr || second_data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    Command command{0x1F, 0x51, 0x02, LowByte(shared_parameter)};
    AppendQrOfPair(command, first_position, first_parameter1, first_parameter2, first_data);
    AppendQrOfPair(command, second_position, second_parameter1, second_parameter2, second_data);
    return command;
  });
}

int RB_Pos_PrintHorizontalLine(RB_HANDLE handle, int32_t start_x, int32_t end_x) {
  return SendPosCommand(handle, [&] {
    Command command;
    AppendHorizontalLine(command, start_x, end_x);
    return command;
  });
}

// The line command repeated `thickness` times in one write. A thickness below 1, or one whose
// command would not fit a single write, sends nothing.
int RB_Pos_PrintHorizontalLineSpecifyThickness(RB_HANDLE handle, int32_t start_x, int32_t end_x,
                                               int32_t thickness) {
  constexpr auto kMaxThickness =
      static_cast<int32_t>(std::numeric_limits<int32_t>::max() / kHorizontalLineSize);
  if (thickness <= 0 || thickness > kMaxThickness) return Refused(0, "line thickness out of range");
  return SendPosCommand(handle, [&] {
    Command command;
    command.reserve(kHorizontalLineSize * static_cast<size_t>(thickness));
    for (int32_t i = 0; i < thickness; ++i)
      AppendHorizontalLine(command, start_x, end_x);
    return command;
  });
}

// 1D 27 c, then start and end of each line; c is the count's low byte and that many lines
// follow, so the command stays well-formed for any count.
int RB_Pos_PrintMultipleHorizontalLinesAtOneRow(RB_HANDLE handle, int32_t line_count,
                                                const int32_t* start_x, const int32_t* end_x) {
  if (start_x == nullptr || end_x == nullptr || line_count < 0) {
    return Refused(0, "line positions are null or the line count negative");
  }
  return SendPosCommand(handle, [&] {
    const uint8_t lines = LowByte(line_count);
    Command command{0x1D, 0x27, lines};
    for (uint8_t i = 0; i < lines; ++i) {
      AppendLE16(command, start_x[i]);
      AppendLE16(command, end_x[i]);
    }
    return command;
  });
}

}  // extern "C"
