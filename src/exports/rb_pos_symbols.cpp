// The RB_Pos_* exports that ask the printer to draw a symbol or a line itself: barcodes (with
// automatic Code 128 code sets), QR codes in the native and the GS ( k dialects, two QR codes
// side by side, PDF417 and horizontal lines. The commands are built by printer/receipt and sent
// with one write.
#include <optional>

#include "exports/PosCommandExport.h"
#include "printer/receipt/SymbolCommands.h"

using namespace zorvane;

extern "C" {

// Checks the pointers, then hands a lambda that builds the whole symbol command to SendPosCommand,
// which sends the result. Null data is refused before the handle is looked at, so a call with both
// wrong reports the data. The builders receive data without a length, so it must end in a NUL and
// cannot contain one. Line exports follow the same path but check thickness or coordinate arrays
// instead of text.
int RB_Pos_PrintBarcode(RB_HANDLE handle, int32_t barcode_type, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] { return receipt::BarcodeCommand(barcode_type, data); });
}

// Takes no barcode type, because the builder is specific to Code 128.
int RB_Pos_PrintBarcode_Code128Auto(RB_HANDLE handle, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] { return receipt::Code128AutoCommand(data); });
}

// The size argument here is a version, whereas RB_Pos_PrintQRCodeUseEpsonCmd takes a module size
// in the same position; the two numbers are not interchangeable.
int RB_Pos_PrintQRCode(RB_HANDLE handle, int32_t version, int32_t error_correction_level,
                       const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(
      handle, [&] { return receipt::QrCodeCommand(version, error_correction_level, data); });
}

int RB_Pos_PrintQRCodeUseEpsonCmd(RB_HANDLE handle, int32_t module_size,
                                  int32_t error_correction_level, const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    return receipt::EpsonQrCodeCommand(module_size, error_correction_level, data);
  });
}

// Six int32_t values are passed by position, so exchanging two of them compiles without complaint;
// keep the order equal to the builder's.
int RB_Pos_PrintPDF417BarcodeUseEpsonCmd(RB_HANDLE handle, int32_t columns, int32_t rows,
                                         int32_t module_width, int32_t row_height,
                                         int32_t error_correction_level, int32_t options,
                                         const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    return receipt::EpsonPdf417Command(columns, rows, module_width, row_height,
                                       error_correction_level, options, data);
  });
}

// Only the first parameter is shared; each code has its own position, two parameters and text.
int RB_Pos_PrintDoubleQRCode(RB_HANDLE handle, int32_t shared_parameter, int32_t first_position,
                             int32_t first_parameter1, int32_t first_parameter2,
                             const char* first_data, int32_t second_position,
                             int32_t second_parameter1, int32_t second_parameter2,
                             const char* second_data) {
  // Both texts are required, so this call cannot be used to print just one code.
  if (first_data == nullptr || second_data == nullptr) return Refused(0, "data is null");
  return SendPosCommand(handle, [&] {
    // Each braced group fills one description in the order position, first parameter, second
    // parameter, data. The integers would swap silently if that order changed.
    return receipt::DoubleQrCodeCommand(
        shared_parameter, {first_position, first_parameter1, first_parameter2, first_data},
        {second_position, second_parameter1, second_parameter2, second_data});
  });
}

// Draws a line of thickness 1. The builder returns an optional, and it is dereferenced without a
// test, so a thickness of 1 must stay acceptable to the builder.
int RB_Pos_PrintHorizontalLine(RB_HANDLE handle, int32_t start_x, int32_t end_x) {
  return SendPosCommand(handle, [&] { return *receipt::HorizontalLineCommand(start_x, end_x, 1); });
}

// A thickness below 1, or one whose command would not fit a single write, sends nothing.
int RB_Pos_PrintHorizontalLineSpecifyThickness(RB_HANDLE handle, int32_t start_x, int32_t end_x,
                                               int32_t thickness) {
  // This check is what permits the unchecked dereference below. If the limits in
  // HorizontalLineCommand change, this function has to change with them, or an empty optional
  // would be dereferenced.
  if (!receipt::HorizontalLineThicknessFits(thickness)) {
    return Refused(0, "line thickness out of range");
  }
  return SendPosCommand(handle,
                        [&] { return *receipt::HorizontalLineCommand(start_x, end_x, thickness); });
}

// Both arrays must hold at least line_count entries, since their real length cannot be checked
// here. A count of 0 passes the guard, but null arrays are refused even then.
int RB_Pos_PrintMultipleHorizontalLinesAtOneRow(RB_HANDLE handle, int32_t line_count,
                                                const int32_t* start_x, const int32_t* end_x) {
  if (start_x == nullptr || end_x == nullptr || line_count < 0) {
    return Refused(0, "line positions are null or the line count negative");
  }
  return SendPosCommand(handle,
                        [&] { return receipt::LinesAtOneRowCommand(line_count, start_x, end_x); });
}

}  // extern "C"
