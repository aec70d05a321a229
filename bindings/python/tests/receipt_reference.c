/* The receipt of test_receipt.py built with the C calls, written to stdout as raw bytes: the
 * Python binding must produce exactly these. Usage: receipt_reference IMAGE.png */
#include <stdio.h>
#include <zorvane/zorvane.h>

/* Chains every call through ok, so the first failure skips all later ones and leaves its own error
   text in place for the message at the end. The order of the calls is the order of the bytes, and
   nothing reaches stdout unless the whole sequence succeeded. */
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  /* Room for 1048576 bytes; a write that would overflow it fails whole instead of being cut. */
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(1 << 20);
  int ok = h != NULL;
  ok = ok && RB_Pos_ResetPrinter(h);
  ok = ok && RB_Pos_SetAlignment(h, 1);
  ok = ok && RB_Pos_SetTextScale(h, 1, 1);
  ok = ok && RB_Pos_SetTextBold(h, 1);
  ok = ok && RB_Pos_PrintText(h, "ZORVANE CAFE\n");
  /* Also resets the remembered scale, from which page mode later measures COUPON. */
  ok = ok && RB_Pos_SetTextScale(h, 0, 0);
  ok = ok && RB_Pos_SetTextBold(h, 0);
  ok = ok && RB_Pos_SetAlignment(h, 0);
  ok = ok && RB_Pos_SetTextUnderline(h, 1);
  ok = ok && RB_Pos_PrintText(h, "Flat white   3.50\n");
  ok = ok && RB_Pos_SetTextUnderline(h, 0);
  ok = ok && RB_Pos_SetBarcodeHeight(h, 80);
  ok = ok && RB_Pos_SetBarcodeUnitWidth(h, 2);
  ok = ok && RB_Pos_SetBarcodeReadableTextPosition(h, 2);
  ok = ok && RB_Pos_PrintBarcode(h, 67, "4006381333931");
  ok = ok && RB_Pos_PrintBarcode_Code128Auto(h, "ORDER-20240117");
  ok = ok && RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "https://example.com/r/20240117");
  /* Only the width is given, so the height follows the image's proportions: 400 x 300 becomes 200
     x 150. */
  ok = ok && RB_Pos_PrintRasterImageFromFile(h, 200, 0, argv[1], 2, 0);
  ok = ok && RB_Pos_PrintRasterImageFromFile(h, 0, 64, argv[1], 0, 1);
  ok = ok && RB_Page_SelectPageMode(h);
  ok = ok && RB_Page_SetPageArea(h, 0, 0, 384, 200);
  ok = ok && RB_Page_SetPageDrawDirection(h, 0);
  ok = ok && RB_Page_DrawBox(h, 0, 0, 384, 200, 3, 1);
  /* -2 centres the text in the 384-dot area, so the page area must already be set; without one it
     resolves to 0. */
  ok = ok && RB_Page_DrawText(h, -2, 20, "COUPON");
  ok = ok && RB_Page_DrawBarcode(h, -2, 60, 73, "{BCPN-2024");
  ok = ok && RB_Page_DrawQRCode(h, -3, -3, 3, 2, "https://example.com/c/2024");
  ok = ok && RB_Page_PrintPage(h);
  ok = ok && RB_Page_ExitPageMode(h);
  ok = ok && RB_Label_EnableLabelMode(h);
  ok = ok && RB_Label_PageBegin(h, 0, 0, 480, 320, 0);
  ok = ok && RB_Label_DrawBox(h, 4, 4, 472, 312, 2, 1);
  ok = ok && RB_Label_DrawText(h, 20, 20, 24, 0, "Oat Milk 1 l");
  ok = ok && RB_Label_DrawLine(h, 20, 100, 460, 100, 2, 1);
  ok = ok && RB_Label_DrawBarcode(h, 20, 120, 2, 2, 2, 80, 0, "4006381333931");
  ok = ok && RB_Label_DrawQRCode(h, 340, 120, 4, 1, 0, 0, "https://example.com/p/4711");
  ok = ok && RB_Label_PagePrint(h, 1);
  ok = ok && RB_Label_DisableLabelMode(h);
  ok = ok && RB_Pos_FeedLine(h, 3);
  ok = ok && RB_Pos_KickOutDrawer(h, 0, 50, 250);
  ok = ok && RB_Pos_FullCutPaper(h);
  if (!ok) {
    fprintf(stderr, "a call failed: %s\n", RB_Library_GetLastErrorText());
    return 1;
  }
  /* The pointer is valid only until the handle is closed, so the bytes go out first. */
  fwrite(RB_Port_GetMemoryBufferDataPointer(h), 1, (size_t)RB_Port_GetMemoryBufferDataLength(h),
         stdout);
  RB_Port_Close(h);
  return 0;
}
