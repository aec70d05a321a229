/* A point-of-sale program written against the public header alone, with every code given by
 * its name: it is compiled as C89, C17 and C++11 with -pedantic -Wall -Wextra -Werror, so the
 * header must be valid in all three, and it checks that the names carry the numbers the
 * functions take (the bytes of a receipt in a memory buffer, failure codes). */
#include <stdio.h>
#include <string.h>

#include "zorvane/zorvane.h"

/* Sends printer commands into a memory buffer through the public functions and compares the bytes
   with arrays built from the header's named constants, then tries the status macros on fixed
   numbers and provokes failures to read their codes. All results pass through one check function,
   which counts failures in a shared counter that decides the exit status. The order of the buffer
   calls matters, because a running offset says where the next command's bytes must begin, and the
   last checks depend on the error state left by the call before them. */
static int failures = 0;

/* The condition is evaluated before the call, so the error name and text printed here are those
   left by the library calls inside it. A failure is counted but does not stop the program, and the
   remaining checks still run. */
static void Check(int condition, const char* what) {
  if (!condition) {
    printf("FAILED: %s (%s: %s)\n", what, RB_Library_GetErrorName(RB_Library_GetLastErrorCode()),
           RB_Library_GetLastErrorText());
    ++failures;
  }
}

/* The bytes the memory buffer holds, from `offset`, are `expected`. */
static int Holds(RB_HANDLE h, int32_t offset, const unsigned char* expected, int32_t length) {
  /* The length is compared before any byte is read: offset 3 with length 3 needs at least 6 bytes
     in the buffer. More bytes than that are accepted, so a match says nothing about what follows. */
  const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(h);
  if (data == NULL || RB_Port_GetMemoryBufferDataLength(h) < offset + length) return 0;
  return memcmp(data + offset, expected, (size_t)length) == 0;
}

int main(void) {
  /* Static initialisers in C89 must be constant expressions, so these arrays compile only if the
     names are true constants and not variables. In C++11 a constant that does not fit an unsigned
     char would be refused here as narrowing. */
  static const unsigned char kCentre[] = {0x1B, 0x61, RB_ALIGN_CENTER};
  static const unsigned char kCodePage[] = {0x1B, 0x74, RB_CODEPAGE_WPC1252};
  static const unsigned char kUtf8Encoding[] = {0x1B, 0x39, RB_ENCODING_UTF8};
  static const unsigned char kFontB[] = {0x1B, 0x4D, RB_FONT_B};
  static const unsigned char kBelow[] = {0x1D, 0x48, RB_READABLE_TEXT_BELOW};
  static const unsigned char kDrawer[] = {0x1B, 0x70, RB_DRAWER_PIN5, 0x19, 0xFA};
  /* The final 12 is the count of digits that follow the header, the length of the string printed
     below. */
  static const unsigned char kEan13[] = {0x1D, 0x6B, RB_POS_BARCODE_EAN13, 12};
  /* Only the top bit is set, which in most-significant-bit-first order is the leftmost dot. */
  static const unsigned char kOneDot[] = {0x80};
  static const int kCodes[] = {RB_ERROR_NONE,          RB_ERROR_BAD_ARGUMENT,
                               RB_ERROR_BAD_HANDLE,    RB_ERROR_CONNECTION_LOST,
                               RB_ERROR_TIMEOUT,       RB_ERROR_WRITE_FAILED,
                               RB_ERROR_NOT_SUPPORTED, RB_ERROR_NO_ANSWER,
                               RB_ERROR_BAD_REPLY,     RB_ERROR_CONVERSION_FAILED,
                               RB_ERROR_OUT_OF_MEMORY, RB_ERROR_OS,
                               RB_ERROR_NOT_FOUND,     RB_ERROR_ACCESS_DENIED,
                               RB_ERROR_BUSY,          RB_ERROR_CONNECTION_REFUSED,
                               RB_ERROR_CANCELLED,     RB_ERROR_BAD_DATA,
                               RB_ERROR_PORT_CLOSED,   RB_ERROR_LIMIT_REACHED,
                               RB_ERROR_INTERNAL,      RB_ERROR_PRINTER_NOT_READY};
  /* The order matters in one place: the width check below takes index 8 as Code 128, so an entry
     added before it would shift that check to another symbology. */
  static const int kSoftwareBarcodes[] = {RB_BARCODE_UPCA,
                                          RB_BARCODE_UPCE,
                                          RB_BARCODE_EAN13,
                                          RB_BARCODE_EAN8,
                                          RB_BARCODE_CODE39,
                                          RB_BARCODE_ITF,
                                          RB_BARCODE_CODABAR,
                                          RB_BARCODE_CODE93,
                                          RB_BARCODE_CODE128,
                                          RB_BARCODE_CODE11,
                                          RB_BARCODE_MSI,
                                          RB_BARCODE_CODE128_MANUAL,
                                          RB_BARCODE_GS1_128,
                                          RB_BARCODE_ITF_CHECK,
                                          RB_BARCODE_CODE39_FULL_ASCII_CHECK,
                                          RB_BARCODE_CODE39_FULL_ASCII,
                                          RB_BARCODE_EAN13_ADDON2,
                                          RB_BARCODE_EAN13_ADDON5,
                                          RB_BARCODE_EAN8_ADDON2,
                                          RB_BARCODE_EAN8_ADDON5,
                                          RB_BARCODE_UPCA_ADDON2,
                                          RB_BARCODE_UPCA_ADDON5,
                                          RB_BARCODE_UPCE_ADDON2,
                                          RB_BARCODE_UPCE_ADDON5,
                                          RB_BARCODE_MSI_MOD10,
                                          RB_BARCODE_ITF14,
                                          RB_BARCODE_CODE128_GTIN};
  /* These values need only exist and be integer constants. The first entry is the exception: it is
     checked to be 0. */
  static const int kOthers[] = {RB_ALIGN_LEFT,
                                RB_ALIGN_RIGHT,
                                RB_FONT_A,
                                RB_ENCODING_GBK,
                                RB_ENCODING_BIG5,
                                RB_ENCODING_SHIFT_JIS,
                                RB_ENCODING_EUC_KR,
                                RB_CODEPAGE_PC437,
                                RB_CODEPAGE_PC850,
                                RB_CODEPAGE_PC858,
                                RB_CODEPAGE_PC860,
                                RB_CODEPAGE_PC863,
                                RB_CODEPAGE_PC865,
                                RB_CODEPAGE_PC852,
                                RB_CODEPAGE_PC866,
                                RB_DRAWER_PIN2,
                                RB_READABLE_TEXT_NONE,
                                RB_READABLE_TEXT_ABOVE,
                                RB_READABLE_TEXT_BOTH,
                                RB_POS_BARCODE_UPCA,
                                RB_POS_BARCODE_UPCE,
                                RB_POS_BARCODE_EAN8,
                                RB_POS_BARCODE_CODE39,
                                RB_POS_BARCODE_ITF,
                                RB_POS_BARCODE_CODABAR,
                                RB_POS_BARCODE_CODE93,
                                RB_POS_BARCODE_CODE128,
                                RB_POS_QR_LEVEL_L,
                                RB_POS_QR_LEVEL_Q,
                                RB_POS_QR_LEVEL_H,
                                RB_QRCODE_LEVEL_L,
                                RB_QRCODE_LEVEL_Q,
                                RB_QRCODE_LEVEL_H,
                                RB_BINARIZATION_DITHER,
                                RB_BINARIZATION_ERROR_DIFFUSION,
                                RB_COMPRESSION_NONE,
                                RB_COMPRESSION_RUN_LENGTH,
                                RB_PIXEL_FORMAT_MONO_LSB_FIRST,
                                RB_PIXEL_FORMAT_GREY8,
                                RB_PIXEL_FORMAT_RGB,
                                RB_PIXEL_FORMAT_BGR,
                                RB_PIXEL_FORMAT_ARGB,
                                RB_PIXEL_FORMAT_RGBA,
                                RB_PIXEL_FORMAT_ABGR,
                                RB_PIXEL_FORMAT_BGRA,
                                RB_PAGE_POSITION_START,
                                RB_PAGE_POSITION_END,
                                RB_PAGE_DIRECTION_LEFT_TO_RIGHT,
                                RB_PAGE_DIRECTION_RIGHT_TO_LEFT,
                                RB_PAGE_DIRECTION_TOP_TO_BOTTOM,
                                RB_STATUS_REPORTS_OFF,
                                RB_STATUS_REPORTS_ON,
                                RB_COM_PARITY_NONE,
                                RB_COM_STOPBITS_ONE,
                                RB_COM_FLOW_NONE};
  /* All variables stand before the first statement, since C89 with pedantic errors allows no
     declaration after one. */
  char version[32];
  uint32_t status = 0x00000012u | RB_RTSTATUS_OFFLINE;
  RB_HANDLE h;
  int32_t offset = 0;
  int32_t width = 0;
  size_t i;

  /* The trailing dot closes the patch number, so that a patch of 1 does not match a library
     version whose patch is 10. snprintf is not part of C89. */
  sprintf(version, "%d.%d.%d.", RB_VERSION_MAJOR, RB_VERSION_MINOR, RB_VERSION_PATCH);
  Check(strncmp(RB_Library_Version(), version, strlen(version)) == 0,
        "the version macros are the library's version");
  Check(RB_API_VERSION >= 0x01000701L, "the interface version has the failure codes");
  /* RB_ERROR_UNKNOWN is the name looked for as the sign of a code the library cannot name; which
     other name comes back is not compared. */
  for (i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i) {
    Check(strcmp(RB_Library_GetErrorName(kCodes[i]), "RB_ERROR_UNKNOWN") != 0,
          "every code has a name");
  }
  /* Reading the array also keeps the compiler from reporting it as unused, which would be an error
     in this build. */
  Check(kOthers[0] == 0 && sizeof kOthers > 0, "the named values compile");

  /* The buffer starts empty, so the first command is expected at offset 0. */
  h = RB_Port_OpenMemoryBuffer(4096);
  Check(h != NULL, "a memory buffer opens");
  Check(RB_Pos_SetAlignment(h, RB_ALIGN_CENTER) == 1, "centred");
  Check(Holds(h, offset, kCentre, 3), "1B 61 01");
  /* Moves past the bytes just compared. If a command wrote even one byte more or less than its
     expected length, the comparisons after it would no longer line up. */
  offset += 3;
  Check(RB_Pos_SetCharacterCodepage(h, RB_CODEPAGE_WPC1252) == 1, "code page 1252");
  Check(Holds(h, offset, kCodePage, 3), "1B 74 10");
  offset += 3;
  Check(RB_Pos_SetMultiByteEncoding(h, RB_ENCODING_UTF8) == 1, "UTF-8 encoding");
  Check(Holds(h, offset, kUtf8Encoding, 3), "1B 39 01");
  offset += 3;
  Check(RB_Pos_SetAsciiTextFontType(h, RB_FONT_B) == 1, "font B");
  Check(Holds(h, offset, kFontB, 3), "1B 4D 01");
  offset += 3;
  Check(RB_Pos_SetBarcodeReadableTextPosition(h, RB_READABLE_TEXT_BELOW) == 1, "text below");
  Check(Holds(h, offset, kBelow, 3), "1D 48 02");
  offset += 3;
  /* The five commands before this one take three bytes each, so it starts at offset 15. The two
     timing arguments must arrive unchanged as the last two bytes. */
  Check(RB_Pos_KickOutDrawer(h, RB_DRAWER_PIN5, 0x19, 0xFA) == 1, "drawer");
  Check(Holds(h, offset, kDrawer, 5), "1B 70 01 19 FA");
  offset += 5;
  Check(RB_Pos_PrintBarcode(h, RB_POS_BARCODE_EAN13, "590123412345") == 1, "EAN-13");
  /* Only the four header bytes are compared; the digits themselves are stepped over below. */
  Check(Holds(h, offset, kEan13, 4), "1D 6B 43 0C");
  offset += 4 + 12;
  /* From here on the calls are judged by their return value alone, as the bytes they write are not
     compared. */
  Check(RB_Pos_PrintQRCodeUseEpsonCmd(h, 4, RB_POS_QR_LEVEL_M, "12345") == 1, "QR level M");
  Check(RB_Pos_PrintRasterImageFromPixels(h, kOneDot, 1, 1, 1, 1, RB_PIXEL_FORMAT_MONO_MSB_FIRST,
                                          RB_BINARIZATION_THRESHOLD, RB_COMPRESSION_JBIG) == 1,
        "a JBIG raster image of one dot");
  /* No earlier call here selects page mode, and both page functions are still expected to return
     1. */
  Check(RB_Page_DrawText(h, RB_PAGE_POSITION_CENTER, 0, "x") == 1, "centred page text");
  Check(RB_Page_SetPageDrawDirection(h, RB_PAGE_DIRECTION_BOTTOM_TO_TOP) == 1, "direction");

  /* The seven characters fit in the smallest symbol at level M, which is 17 + 4 * 1 = 21 modules
     on a side. */
  width = RB_Qrcode_GetQrcodeWidth("zorvane", 1, RB_QRCODE_LEVEL_M);
  Check(width == 21, "a version-1 QR code is 21 modules wide");
  Check(RB_Barcode_GetBarcodeWidth(kSoftwareBarcodes[8], 1, "ABC") > 0, "Code 128 by name");
  /* The status was built as 0x12 with the off-line bit added, and 0x1A is the sum only if that bit
     is 0x08. */
  Check(RB_RTSTATUS_PRINTER_BYTE(status) == 0x1Au, "printer byte");
  Check((RB_RTSTATUS_PRINTER_BYTE(status) & RB_RTSTATUS_OFFLINE) != 0, "off-line bit");
  /* The status word packs four bytes, lowest first: printer, off-line cause, error cause, paper.
     0x00003400 therefore gives 0x34 from its second byte. */
  Check(RB_RTSTATUS_OFFLINE_CAUSE_BYTE(0x00003400u) == 0x34u, "off-line cause byte");
  Check(RB_RTSTATUS_ERROR_CAUSE_BYTE(0x00560000u) == 0x56u, "error cause byte");
  Check(RB_RTSTATUS_PAPER_BYTE(0x78000000u) == 0x78u, "paper byte");
  /* The refused byte matters as much as the accepted one: a mask of 0 would treat 0x1E and 0x13
     alike and fail one half of this check. */
  Check((0x1Eu & RB_RTSTATUS_FIXED_MASK) == RB_RTSTATUS_FIXED_BITS &&
            (0x13u & RB_RTSTATUS_FIXED_MASK) != RB_RTSTATUS_FIXED_BITS,
        "status bytes");
  /* Comparing with the combined mask demands both conditions at once; a test for non-zero would
     pass with just one of them set. */
  Check((RB_RTSTATUS_OFFLINE_CAUSE_BYTE(0x00003600u) &
         (RB_RTSTATUS_COVER_OPEN | RB_RTSTATUS_PAPER_STOP)) ==
            (RB_RTSTATUS_COVER_OPEN | RB_RTSTATUS_PAPER_STOP),
        "cover open and paper stop");
  /* Each sensor's mask is compared as a whole, so every bit in it has to be set in 0x7E. */
  Check((RB_RTSTATUS_PAPER_BYTE(0x7E000000u) & RB_RTSTATUS_PAPER_END) == RB_RTSTATUS_PAPER_END &&
            (RB_RTSTATUS_PAPER_BYTE(0x7E000000u) & RB_RTSTATUS_PAPER_NEAR_END) ==
                RB_RTSTATUS_PAPER_NEAR_END,
        "paper sensors");
  /* The sample bytes carry extra bits that the masks must leave out: 0x7A also holds 0x10 and
     0x02, and only 0x40 + 0x20 + 0x08 = 0x68 may remain. In the same way 0x5A is reduced to 0x40 +
     0x08 = 0x48. */
  Check((RB_RTSTATUS_ERROR_CAUSE_BYTE(0x007A0000u) &
         (RB_RTSTATUS_CUTTER_ERROR | RB_RTSTATUS_UNRECOVERABLE_ERROR |
          RB_RTSTATUS_AUTO_RECOVERABLE_ERROR)) == 0x68u &&
            (RB_RTSTATUS_PRINTER_BYTE(0x16u) & RB_RTSTATUS_DRAWER_PIN3_HIGH) != 0 &&
            (RB_RTSTATUS_OFFLINE_CAUSE_BYTE(0x5A00u) &
             (RB_RTSTATUS_FEED_BUTTON | RB_RTSTATUS_ERROR_STOP)) == 0x48u,
        "error causes, drawer, feed button and error stop");

  Check(RB_Port_Close(h) == 1, "closes");
  /* The && operators fix the order: the call has to fail first, and only then is its error code
     read. An operating system error of 0 shows that the library itself refused the handle. */
  Check(RB_Pos_PrintText(h, "late") == 0 && RB_Library_GetLastErrorCode() == RB_ERROR_BAD_HANDLE &&
            RB_Library_GetLastOsError() == 0,
        "a closed handle is a bad handle");
  Check(RB_Pos_PrintText(NULL, "x") == 0 && RB_Library_GetLastErrorCode() == RB_ERROR_BAD_HANDLE,
        "a null handle is a bad handle");
  /* Opening fails here, so there is no handle to close afterwards. */
  Check(
      RB_Port_OpenMemoryBuffer(0) == NULL && RB_Library_GetLastErrorCode() == RB_ERROR_BAD_ARGUMENT,
      "a capacity of 0 is a bad argument");
  /* This has to follow a failing call: the code is still RB_ERROR_BAD_ARGUMENT from the check
     above, and the successful call must reset it. */
  Check(RB_Library_Version() != NULL && RB_Library_GetLastErrorCode() == RB_ERROR_NONE,
        "a call that succeeds leaves no failure");

  if (failures == 0) printf("named constants: all checks passed\n");
  /* The count is reduced to 0 or 1, because an exit status may keep only its low eight bits and
     256 failures would then look like success. */
  return failures == 0 ? 0 : 1;
}
