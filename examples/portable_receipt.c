/* Writes one receipt that uses every kind of command to a file port: text in the five
 * multi-byte encodings, a barcode, a QR code, raster images (plain, run-length and JBIG forms),
 * a page-mode block and a label. The same program built for Linux and for Windows writes the
 * same bytes, which is how the Windows build is checked against the Linux one.
 *
 *   portable_receipt OUTPUT_FILE
 *   portable_receipt tcp:ADDRESS:PORT     (a printer's raw-print port)
 */
#include <stdio.h>
#include <string.h>
#include <zorvane/zorvane.h>

/* Multi-byte encoding numbers of ESC 9 n as the bundled simulator defines them (they differ
 * between printer models). */
enum { kGBK = 0, kUTF8 = 1, kBIG5 = 2, kShiftJIS = 3, kEUCKR = 4 };

enum { kImageWidth = 96, kImageHeight = 48 };

/* A grey ramp with a black frame: exercises binarisation and every raster form. */
static void make_picture(uint8_t* grey) {
  for (int y = 0; y < kImageHeight; y++) {
    for (int x = 0; x < kImageWidth; x++) {
      int frame = x < 3 || y < 3 || x >= kImageWidth - 3 || y >= kImageHeight - 3;
      grey[y * kImageWidth + x] = frame ? 0 : (uint8_t)(x * 255 / kImageWidth);
    }
  }
}

static int failed(const char* what) {
  fprintf(stderr, "portable_receipt: %s failed: %s\n", what, RB_Library_GetLastErrorText());
  return 0;
}

#define CHECK(call)                    \
  do {                                 \
    if (!(call)) return failed(#call); \
  } while (0)

static int receipt(RB_HANDLE h) {
  static uint8_t grey[kImageWidth * kImageHeight];
  make_picture(grey);

  CHECK(RB_Pos_ResetPrinter(h));
  CHECK(RB_Pos_SetAlignment(h, 1));
  CHECK(RB_Pos_SetTextBold(h, 1));
  CHECK(RB_Pos_PrintText(h, "ZORVANE\n"));
  CHECK(RB_Pos_SetTextBold(h, 0));
  CHECK(RB_Pos_SetAlignment(h, 0));

  CHECK(RB_Pos_SetMultiByteMode(h));
  CHECK(RB_Pos_SetMultiByteEncoding(h, kGBK));
  CHECK(RB_Pos_PrintTextInGBK(h, u"\u5408\u8BA1 \u6536\u636E 8.00\n")); /* 合计 收据 */
  CHECK(RB_Pos_SetMultiByteEncoding(h, kBIG5));
  CHECK(RB_Pos_PrintTextInBIG5(h, u"\u6536\u64DA \u7E3D\u8A08\n")); /* 收據 總計 */
  CHECK(RB_Pos_SetMultiByteEncoding(h, kEUCKR));
  CHECK(RB_Pos_PrintTextInEUCKR(h, u"\uC601\uC218\uC99D \uD569\uACC4\n")); /* 영수증 합계 */
  CHECK(RB_Pos_SetMultiByteEncoding(h, kShiftJIS));
  CHECK(RB_Pos_PrintTextInShiftJIS(h,
                                   u"\u9818\u53CE\u66F8 \u30AB\u30D5\u30A7\n")); /* 領収書 カフェ */
  CHECK(RB_Pos_SetMultiByteEncoding(h, kUTF8));
  CHECK(
      RB_Pos_PrintTextInUTF8(h, u"Caf\u00E9 cr\u00E8me 5\u20AC \u3042\u308A\u304C\u3068\u3046\n"));
  CHECK(RB_Pos_SetSingleByteMode(h));

  CHECK(RB_Pos_SetAlignment(h, 1));
  CHECK(RB_Pos_SetBarcodeHeight(h, 60));
  CHECK(RB_Pos_SetBarcodeReadableTextPosition(h, 2));
  CHECK(RB_Pos_PrintBarcode_Code128Auto(h, "ORDER-20261215"));
  CHECK(RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "https://example.com/r/20261215"));
  for (int32_t compression = 0; compression <= 2; compression++) {
    CHECK(RB_Pos_PrintRasterImageFromPixels(h, grey, (int32_t)sizeof grey, kImageWidth,
                                            kImageHeight, kImageWidth, 3, 2, compression));
  }
  CHECK(RB_Pos_SetAlignment(h, 0));

  CHECK(RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 384, 200));
  CHECK(RB_Page_DrawText(h, 10, 30, "page mode"));
  CHECK(RB_Page_DrawTextInUTF8(h, 10, 70, u"\u00C5ngstr\u00F6m"));
  CHECK(RB_Page_DrawRect(h, 5, 5, 370, 190, 1));
  CHECK(RB_Page_PrintPage(h));
  CHECK(RB_Page_ExitPageMode(h));

  CHECK(RB_Label_EnableLabelMode(h));
  CHECK(RB_Label_PageBegin(h, 0, 0, 384, 240, 0));
  CHECK(RB_Label_DrawTextInGBK(h, 10, 10, 24, 0, u"\u6807\u7B7E")); /* 标签 */
  CHECK(RB_Label_DrawBarcode(h, 10, 60, 8, 2, 2, 60, 0, "12345678"));
  CHECK(RB_Label_DrawQRCode(h, 220, 60, 2, 4, 0, 0, "label"));
  CHECK(RB_Label_DrawBox(h, 0, 0, 380, 236, 2, 1));
  CHECK(RB_Label_PagePrint(h, 1));
  CHECK(RB_Label_DisableLabelMode(h));

  CHECK(RB_Pos_FeedLine(h, 3));
  CHECK(RB_Pos_FullCutPaper(h));
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: portable_receipt OUTPUT_FILE | tcp:ADDRESS:PORT\n");
    return 2;
  }
  char address[64];
  int tcp_port = 0;
  RB_HANDLE file = NULL;
  if (sscanf(argv[1], "tcp:%63[^:]:%d", address, &tcp_port) == 2) {
    file = RB_Port_OpenTcp("", address, tcp_port, 5000, 0);
  } else {
    remove(argv[1]);
    file = RB_Port_OpenFile(argv[1]);
  }
  if (file == NULL) {
    fprintf(stderr, "portable_receipt: cannot open %s: %s\n", argv[1],
            RB_Library_GetLastErrorText());
    return 1;
  }
  int ok = receipt(file);
  RB_Port_Close(file);
  if (!ok) return 1;
  printf("portable_receipt: %s written with zorvane %s\n", argv[1], RB_Library_Version());
  return 0;
}
