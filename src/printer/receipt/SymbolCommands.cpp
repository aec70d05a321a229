/*
 * Builds the byte sequences for barcodes, QR symbols, PDF417 symbols and horizontal lines, and
 * returns them for the caller to send. Private helpers append one piece each to a growing command,
 * and the public functions join the pieces in the order the printer needs. Symbols that take
 * several GS ( k commands are returned as one buffer, with settings first, then the data, then the
 * print request.
 */
#include "printer/receipt/SymbolCommands.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

#include "printer/barcode/Code128Auto.h"

namespace zorvane::receipt {
namespace {

constexpr uint8_t kBarcodeTypeCode128 = 0x49;
// Three fixed bytes plus two 2-byte coordinates. It must match what AppendHorizontalLine writes,
// because the thickness limit and the reserved size are computed from it.
constexpr size_t kHorizontalLineSize = 7;

void AppendBytes(Command& command, std::string_view bytes) {
  command.insert(command.end(), bytes.begin(), bytes.end());
}

// A data length for a length field; the fields keep only its low 8 or 16 bits.
int32_t LengthField(size_t length) {
  return static_cast<int32_t>(length & 0xFFFFFFFFu);
}

// Layout: 1D 6B, the type, a one-byte length, then the data. Five data bytes give a length byte of
// 05 and nine bytes in all.
Command Barcode(uint8_t type, const uint8_t* data, size_t length) {
  // Sized up front: GCC 12 misreads an insert after a braced initialisation as an overflow.
  Command command(4 + length);
  command[0] = 0x1D;
  command[1] = 0x6B;
  command[2] = type;
  command[3] = LowByte(LengthField(length));
  std::copy(data, data + length, command.begin() + 4);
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
  // The 3 counts the symbol byte, 50 and 30 that stand between the length and the data. Five data
  // bytes give 08 00.
  AppendLE16(command, LengthField(data.size() + 3));
  command.insert(command.end(), {symbol, 0x50, 0x30});
  AppendBytes(command, data);
}

void AppendHorizontalLine(Command& command, int32_t start, int32_t end) {
  command.insert(command.end(), {0x1D, 0x27, 0x01});
  AppendLE16(command, start);
  AppendLE16(command, end);
}

// Position and length are big-endian here, unlike the little-endian lengths elsewhere in these
// commands, and parameter2 goes ahead of parameter1. Swapping either order changes what the
// printer reads.
void AppendQrOfPair(Command& command, const PairedQr& symbol) {
  AppendBE16(command, symbol.position);
  AppendBE16(command, LengthField(symbol.data.size()));
  command.push_back(LowByte(symbol.parameter2));
  command.push_back(LowByte(symbol.parameter1));
  AppendBytes(command, symbol.data);
}

}  // namespace

Command BarcodeCommand(int32_t type, std::string_view data) {
  return Barcode(LowByte(type), reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

Command Code128AutoCommand(std::string_view data) {
  // The length byte counts the encoded bytes, not the characters of the text, so encoding has to
  // come first.
  const std::vector<uint8_t> encoded = barcode::EncodeCode128Auto(data);
  return Barcode(kBarcodeTypeCode128, encoded.data(), encoded.size());
}

Command QrCodeCommand(int32_t version, int32_t errorCorrectionLevel, std::string_view data) {
  Command command{0x1D, 0x6B, 0x61, LowByte(version), LowByte(errorCorrectionLevel)};
  // The length is little-endian and comes after version and level: 300 data bytes give 2C 01.
  AppendLE16(command, LengthField(data.size()));
  AppendBytes(command, data);
  return command;
}

Command EpsonQrCodeCommand(int32_t moduleSize, int32_t errorCorrectionLevel,
                           std::string_view data) {
  Command command;
  AppendGsParenK(command, {0x31, 0x43, LowByte(moduleSize)});
  // Levels count from 1 while the command wants a digit character counted from 0: level 1 becomes
  // 0x30 and level 4 becomes 0x33.
  AppendGsParenK(command, {0x31, 0x45, static_cast<uint8_t>(LowByte(errorCorrectionLevel) + 47)});
  AppendGsParenKStore(command, 0x31, data);
  // Prints the symbol from the stored data, so it must come after the store command and the
  // settings.
  AppendGsParenK(command, {0x31, 0x51, 0x30});
  return command;
}

Command EpsonPdf417Command(int32_t columns, int32_t rows, int32_t moduleWidth, int32_t rowHeight,
                           int32_t errorCorrectionLevel, int32_t options, std::string_view data) {
  Command command;
  AppendGsParenK(command, {0x30, 0x41, LowByte(columns)});
  AppendGsParenK(command, {0x30, 0x42, LowByte(rows)});
  AppendGsParenK(command, {0x30, 0x43, LowByte(moduleWidth)});
  AppendGsParenK(command, {0x30, 0x44, LowByte(rowHeight)});
  // Unlike the QR level, this one counts from 0, so 48 is added: level 0 becomes 0x30 and level 2
  // becomes 0x32.
  AppendGsParenK(command,
                 {0x30, 0x45, 0x30, static_cast<uint8_t>(LowByte(errorCorrectionLevel) + 48)});
  AppendGsParenK(command, {0x30, 0x46, LowByte(options)});
  AppendGsParenKStore(command, 0x30, data);
  AppendGsParenK(command, {0x30, 0x51, 0x30});
  return command;
}

Command DoubleQrCodeCommand(int32_t sharedParameter, const PairedQr& first,
                            const PairedQr& second) {
  Command command{0x1F, 0x51, 0x02, LowByte(sharedParameter)};
  AppendQrOfPair(command, first);
  AppendQrOfPair(command, second);
  return command;
}

bool HorizontalLineThicknessFits(int32_t thickness) {
  // The largest thickness whose total byte count still fits an int32_t: 2147483647 / 7 gives
  // 306783378.
  constexpr auto kMaxThickness =
      static_cast<int32_t>(std::numeric_limits<int32_t>::max() / kHorizontalLineSize);
  return thickness > 0 && thickness <= kMaxThickness;
}

std::optional<Command> HorizontalLineCommand(int32_t start, int32_t end, int32_t thickness) {
  // Zero, negative and too large thicknesses give no command at all, and the check also keeps the
  // size computed for reserve in range.
  if (!HorizontalLineThicknessFits(thickness)) return std::nullopt;
  Command command;
  command.reserve(kHorizontalLineSize * static_cast<size_t>(thickness));
  // Thickness comes from repeating the same line command: a thickness of 3 gives three copies, 21
  // bytes.
  for (int32_t i = 0; i < thickness; ++i)
    AppendHorizontalLine(command, start, end);
  return command;
}

Command LinesAtOneRowCommand(int32_t lineCount, const int32_t* starts, const int32_t* ends) {
  // The same low byte is sent as the count and bounds the loop, so the count always matches the
  // pairs that follow. A lineCount of 258 gives 2 lines, and -1 gives 255. Both arrays must hold
  // at least that many entries.
  const uint8_t lines = LowByte(lineCount);
  Command command{0x1D, 0x27, lines};
  for (uint8_t i = 0; i < lines; ++i) {
    AppendLE16(command, starts[i]);
    AppendLE16(command, ends[i]);
  }
  return command;
}

}  // namespace zorvane::receipt
