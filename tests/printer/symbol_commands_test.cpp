// Barcodes, QR codes, PDF417 and horizontal lines drawn by the printer: exact command bytes,
// wrapped length fields with the full data, and the inputs that send nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "printer/CommandTable.h"

namespace zorvane::test {
namespace {

// `count` bytes of printable data and their hex.
std::string LongData(size_t count) {
  // The letters run A to Z and start again, so the data holds no zero byte and a call that takes
  // `c_str()` sees its full length.
  std::string data;
  for (size_t i = 0; i < count; ++i)
    data += static_cast<char>('A' + i % 26);
  return data;
}

// Turns the data itself into the tail of an expected byte string, so a row with 300 data bytes
// needs only its header written out by hand.
std::string HexOf(const std::string& data) {
  return ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// Builds the rows that `CommandTableTest` runs: a name, a call and the bytes it must produce. The
// calls run after this function has returned, so lambdas that need the long strings capture them
// by value; a reference would dangle.
std::vector<CommandCase> SymbolCases() {
  // 300 is 0x012C: a one-byte length field keeps only 2C, a two-byte field holds 2C 01 or 01 2C
  // depending on the command's byte order. The data still follows in full.
  const std::string long300 = LongData(300);
  // Digits are packed in pairs, so 600 of them become 300 bytes of value 11 (0B). With the two
  // bytes 7B 43 in front the stream has 302 bytes, 0x12E, and the length byte wraps to 2E.
  const std::string digits600 = std::string(600, '1');
  // Arguments are cut to their low byte, so type 0x143 is sent as 43. The automatic Code 128 rows
  // count the encoded stream, not the text: "AB12345" becomes 7B 42, then A, B and the odd digit
  // 1, then 7B 43 with 23 and 45 as 17 and 2D, nine bytes in all. In the Epson QR rows the length
  // before the data includes three bytes of the command itself: "AB" gives 05 00, 300 bytes give
  // 303 or 2F 01. The level is sent as 30 plus the level less one, so 2 becomes 31.
  return {
      {"PrintBarcodeCode128", [](RB_HANDLE h) { return RB_Pos_PrintBarcode(h, 73, "{BABC"); },
       "1D 6B 49 05 7B 42 41 42 43"},
      {"PrintBarcodeTypeWraps", [](RB_HANDLE h) { return RB_Pos_PrintBarcode(h, 0x143, "12"); },
       "1D 6B 43 02 31 32"},
      {"PrintBarcodeEmpty", [](RB_HANDLE h) { return RB_Pos_PrintBarcode(h, 73, ""); },
       "1D 6B 49 00"},
      {"PrintBarcodeLongDataWrapsTheLengthByte",
       [long300](RB_HANDLE h) { return RB_Pos_PrintBarcode(h, 73, long300.c_str()); },
       "1D 6B 49 2C " + HexOf(long300)},
      {"Code128AutoDigits",
       [](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, "0123456789"); },
       "1D 6B 49 07 7B 43 01 17 2D 43 59"},
      {"Code128AutoEmpty", [](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, ""); },
       "1D 6B 49 00"},
      {"Code128AutoMixed",
       [](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, "AB12345"); },
       "1D 6B 49 09 7B 42 41 42 31 7B 43 17 2D"},
      {"Code128AutoLongStreamWrapsTheLengthByte",
       [digits600](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, digits600.c_str()); },
       "1D 6B 49 2E 7B 43 " + HexOf(std::string(300, '\x0B'))},
      {"QRCodeNative", [](RB_HANDLE h) { return RB_Pos_PrintQRCode(h, 3, 0x131, "AB"); },
       "1D 6B 61 03 31 02 00 41 42"},
      {"QRCodeNativeLongData",
       [long300](RB_HANDLE h) { return RB_Pos_PrintQRCode(h, 0, 2, long300.c_str()); },
       "1D 6B 61 00 02 2C 01 " + HexOf(long300)},
      {"QRCodeEpson", [](RB_HANDLE h) { return RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "AB"); },
       "1D 28 6B 03 00 31 43 06 "
       "1D 28 6B 03 00 31 45 31 "
       "1D 28 6B 05 00 31 50 30 41 42 "
       "1D 28 6B 03 00 31 51 30"},
      {"QRCodeEpsonLongData",
       [long300](RB_HANDLE h) { return RB_Pos_PrintQRCodeUseEpsonCmd(h, 3, 4, long300.c_str()); },
       "1D 28 6B 03 00 31 43 03 "
       "1D 28 6B 03 00 31 45 33 "
       "1D 28 6B 2F 01 31 50 30 " +
           HexOf(long300) + " 1D 28 6B 03 00 31 51 30"},
      {"QRCodeEpsonEmpty", [](RB_HANDLE h) { return RB_Pos_PrintQRCodeUseEpsonCmd(h, 3, 1, ""); },
       "1D 28 6B 03 00 31 43 03 "
       "1D 28 6B 03 00 31 45 30 "
       "1D 28 6B 03 00 31 50 30 "
       "1D 28 6B 03 00 31 51 30"},
      {"PDF417Epson",
       [](RB_HANDLE h) { return RB_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 3, 10, 2, 3, 1, 0, "AB"); },
       "1D 28 6B 03 00 30 41 03 "
       "1D 28 6B 03 00 30 42 0A "
       "1D 28 6B 03 00 30 43 02 "
       "1D 28 6B 03 00 30 44 03 "
       "1D 28 6B 04 00 30 45 30 31 "
       "1D 28 6B 03 00 30 46 00 "
       "1D 28 6B 05 00 30 50 30 41 42 "
       "1D 28 6B 03 00 30 51 30"},
      {"PDF417EpsonWrapsAndLongData",
       [long300](RB_HANDLE h) {
         // 286 is 0x11E and goes out as 1E, -1 as FF. The level is added to 0x30 here without
         // subtracting one, unlike the QR command: 8 becomes 38. The data length again counts
         // three extra bytes, 303 as 2F 01.
         return RB_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 256 + 30, -1, 3, 5, 8, 1, long300.c_str());
       },
       "1D 28 6B 03 00 30 41 1E "
       "1D 28 6B 03 00 30 42 FF "
       "1D 28 6B 03 00 30 43 03 "
       "1D 28 6B 03 00 30 44 05 "
       "1D 28 6B 04 00 30 45 30 38 "
       "1D 28 6B 03 00 30 46 01 "
       "1D 28 6B 2F 01 30 50 30 " +
           HexOf(long300) + " 1D 28 6B 03 00 30 51 30"},
      {"DoubleQRCode",
       [](RB_HANDLE h) {
         // Positions and lengths go high byte first here, the reverse of the other symbol
         // commands: 0x120 is sent as 01 20. The two arguments before each text are sent in
         // swapped order, after the length: 3, 4 becomes 04 03.
         return RB_Pos_PrintDoubleQRCode(h, 1, 0x10, 3, 4, "AB", 0x120, 5, 6, "XYZ");
       },
       "1F 51 02 01 00 10 00 02 04 03 41 42 01 20 00 03 06 05 58 59 5A"},
      {"DoubleQRCodeWrapsAndLongData",
       [long300](RB_HANDLE h) {
         // 70000 is 0x11170 and keeps 11 70; -2 becomes FF FE. The pair -1, 256 is swapped and cut
         // to 00 FF. The empty second text still gets its position, a zero length and its two
         // settings.
         return RB_Pos_PrintDoubleQRCode(h, 0x102, 70000, -1, 256, long300.c_str(), -2, 7, 8, "");
       },
       "1F 51 02 02 11 70 01 2C 00 FF " + HexOf(long300) + " FF FE 00 00 08 07"},
      {"HorizontalLine", [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLine(h, 0, 383); },
       "1D 27 01 00 00 7F 01"},
      {"HorizontalLineWraps",
       [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLine(h, -1, 0x12345); },
       "1D 27 01 FF FF 45 23"},
      {"HorizontalLineThickness3",
       [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 383, 3); },
       "1D 27 01 00 00 7F 01 1D 27 01 00 00 7F 01 1D 27 01 00 00 7F 01"},
      {"HorizontalLineThickness1",
       [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLineSpecifyThickness(h, 10, 20, 1); },
       "1D 27 01 0A 00 14 00"},
      {"MultipleHorizontalLines",
       [](RB_HANDLE h) {
         // Each start is followed by its own end, low byte first: 0 and 99 give 00 00 63 00, then
         // 200 and 299 give C8 00 2B 01.
         const int32_t starts[] = {0, 200};
         const int32_t ends[] = {99, 299};
         return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 2, starts, ends);
       },
       "1D 27 02 00 00 63 00 C8 00 2B 01"},
      {"MultipleHorizontalLinesNone",
       [](RB_HANDLE h) {
         // A count of zero is accepted and sends the header alone; the element never shows up in
         // the bytes.
         const int32_t none[] = {0};
         return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 0, none, none);
       },
       "1D 27 00"},
      // The count byte wraps and only as many lines follow as it says.
      {"MultipleHorizontalLinesCountWraps",
       [](RB_HANDLE h) {
         // 257 is 0x101, so the count byte is 01 and one pair follows. The arrays still hold all
         // 257 entries the caller announces.
         const std::vector<int32_t> starts(257, 1);
         const std::vector<int32_t> ends(257, 2);
         return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 257, starts.data(), ends.data());
       },
       "1D 27 01 01 00 02 00"},
  };
}

// The prefix keeps these tests apart from other instantiations of the same shared suite, and
// `CommandCaseName` supplies the last part of each test's name.
INSTANTIATE_TEST_SUITE_P(Symbols, CommandTableTest, ::testing::ValuesIn(SymbolCases()),
                         CommandCaseName);

// Calls that must return 0 and send nothing.
struct RefusedCase {
  // Becomes part of the test name, so it must be unique in the table and made of letters, digits
  // or underscores.
  std::string name;
  std::function<int(RB_HANDLE)> call;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `RefusedCase`; without it a failure would print the raw bytes of the struct.
void PrintTo(const RefusedCase& refused, std::ostream* os) {
  *os << refused.name;
}

class RefusedSymbolTest : public ::testing::TestWithParam<RefusedCase> {};

// A new buffer for each row means that any byte found in it comes from the refused call.
TEST_P(RefusedSymbolTest, SendsNothing) {
  MemoryBufferHandle memory;
  EXPECT_FAILS_WITH_REASON(GetParam().call(memory.get()), RB_ERROR_BAD_ARGUMENT);
  // The failure result alone would not reveal a command that was partly sent before the bad
  // argument was noticed.
  EXPECT_EQ(memory.Hex(), "");
}

// At namespace scope, so the lambdas can use it without a capture. It serves as the valid array
// wherever a row tests another argument.
const int32_t kLine[] = {1};

// Each row spoils a single argument and keeps the others usable, so the refusal can only come from
// that one. Null data is refused, whereas the empty strings in the table above still send a
// command.
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedSymbolTest,
    ::testing::Values(
        RefusedCase{"BarcodeNullData",
                    [](RB_HANDLE h) { return RB_Pos_PrintBarcode(h, 73, nullptr); }},
        RefusedCase{"Code128AutoNullData",
                    [](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, nullptr); }},
        RefusedCase{"QRCodeNullData",
                    [](RB_HANDLE h) { return RB_Pos_PrintQRCode(h, 0, 2, nullptr); }},
        RefusedCase{"QRCodeEpsonNullData",
                    [](RB_HANDLE h) { return RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, nullptr); }},
        RefusedCase{"PDF417NullData",
                    [](RB_HANDLE h) {
                      // Same arguments as the `PDF417Epson` row except for the data.
                      return RB_Pos_PrintPDF417BarcodeUseEpsonCmd(h, 3, 10, 2, 3, 1, 0, nullptr);
                    }},
        RefusedCase{"DoubleQRCodeNullFirstData",
                    [](RB_HANDLE h) {
                      return RB_Pos_PrintDoubleQRCode(h, 1, 0, 3, 4, nullptr, 0, 5, 6, "B");
                    }},
        RefusedCase{"DoubleQRCodeNullSecondData",
                    [](RB_HANDLE h) {
                      // The first text is valid, so both texts have to be checked before the first
                      // one is written.
                      return RB_Pos_PrintDoubleQRCode(h, 1, 0, 3, 4, "A", 0, 5, 6, nullptr);
                    }},
        RefusedCase{
            "ZeroThickness",
            [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 383, 0); }},
        RefusedCase{
            "NegativeThickness",
            [](RB_HANDLE h) { return RB_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 383, -3); }},
        RefusedCase{"ThicknessTooLargeForOneWrite",
                    [](RB_HANDLE h) {
                      // One line takes seven bytes, so this many repeats would need about 15
                      // billion bytes, more than a 32-bit length can express. The call has to
                      // refuse on the count, before it builds the output.
                      return RB_Pos_PrintHorizontalLineSpecifyThickness(
                          h, 0, 383, std::numeric_limits<int32_t>::max());
                    }},
        RefusedCase{"NegativeLineCount",
                    [](RB_HANDLE h) {
                      // A negative count does not wrap to a byte as 257 does; it is refused
                      // although both arrays are valid.
                      return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, -1, kLine, kLine);
                    }},
        RefusedCase{"NullStartArray",
                    [](RB_HANDLE h) {
                      // The count is 1 here and in the next row, so the null array would really be
                      // read.
                      return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 1, nullptr, kLine);
                    }},
        RefusedCase{"NullEndArray",
                    [](RB_HANDLE h) {
                      return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(h, 1, kLine, nullptr);
                    }}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace zorvane::test
