/* Renders a page-mode coupon and a 60 x 40 mm label (480 x 320 dots at 8 dots per mm) into
 * memory buffers and lists the bytes of every step. Given a folder, it also saves each stream
 * there (coupon.bin, label.bin), ready to be sent to a printer as it is. */
#include <stdio.h>
#include <zorvane/zorvane.h>

enum { kCapacity = 1 << 16, kListedBytes = 24 };

static int step(RB_HANDLE h, const char* label, int result, int32_t before) {
  if (!result) {
    fprintf(stderr, "step '%s' failed\n", label);
    return 0;
  }
  int32_t after = RB_Port_GetMemoryBufferDataLength(h);
  const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(h) + before;
  printf("  %-28s", label);
  for (int32_t i = 0; i < after - before && i < kListedBytes; i++)
    printf(" %02X", data[i]);
  if (after - before > kListedBytes) printf(" ... (%d bytes)", (int)(after - before));
  printf("\n");
  return 1;
}

#define STEP(label, call)                                   \
  do {                                                      \
    int32_t before_ = RB_Port_GetMemoryBufferDataLength(h); \
    if (!step(h, label, (call), before_)) return 0;         \
  } while (0)

/* A 384 x 400 dot coupon: positions -1, -2 and -3 mean start, centre and end of an axis. */
static int render_coupon(RB_HANDLE h) {
  STEP("page mode, 384 x 400 area", RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 384, 400));
  STEP("border", RB_Page_DrawBox(h, 0, 0, 384, 400, 3, 1));
  STEP("double size", RB_Pos_SetTextScale(h, 1, 1));
  STEP("title, centred", RB_Page_DrawText(h, -2, 20, "COUPON"));
  STEP("normal size", RB_Pos_SetTextScale(h, 0, 0));
  STEP("offer, centred", RB_Page_DrawText(h, -2, 80, "10% off your next coffee"));
  STEP("band", RB_Page_DrawRect(h, 20, 120, 344, 4, 1));
  STEP("barcode, centred", RB_Page_DrawBarcode(h, -2, 140, 73, "{BCPN-2024"));
  STEP("QR code, bottom right", RB_Page_DrawQRCode(h, -3, -3, 3, 2, "https://example.com/c/2024"));
  STEP("validity, bottom left", RB_Page_DrawText(h, 12, 360, "Valid until 31.12."));
  STEP("print page", RB_Page_PrintPage(h));
  STEP("leave page mode", RB_Page_ExitPageMode(h));
  return 1;
}

/* The printer's multi-byte encoding number for UTF-8 (ESC 9 n) as the bundled simulator
 * defines it; printer models differ, so check the manual of yours. */
#define DEMO_PRINTER_ENCODING_UTF8 1

static int render_label(RB_HANDLE h) {
  STEP("multi-byte mode", RB_Pos_SetMultiByteMode(h));
  STEP("printer encoding: UTF-8", RB_Pos_SetMultiByteEncoding(h, DEMO_PRINTER_ENCODING_UTF8));
  STEP("label mode on", RB_Label_EnableLabelMode(h));
  STEP("page 480 x 320", RB_Label_PageBegin(h, 0, 0, 480, 320, 0));
  STEP("frame", RB_Label_DrawBox(h, 4, 4, 472, 312, 2, 1));
  STEP("product name", RB_Label_DrawText(h, 20, 20, 24, 0, "Oat Milk 1 l"));
  STEP("price (UTF-8)", RB_Label_DrawTextInUTF8(h, 20, 60, 24, 0, u"\u20AC 1.89"));
  STEP("rule", RB_Label_DrawLine(h, 20, 100, 460, 100, 2, 1));
  STEP("barcode, text below", RB_Label_DrawBarcode(h, 20, 120, 2, 2, 2, 80, 0, "4006381333931"));
  STEP("QR code", RB_Label_DrawQRCode(h, 340, 120, 4, 1, 0, 0, "https://example.com/p/4711"));
  STEP("print", RB_Label_PagePrint(h, 1));
  STEP("label mode off", RB_Label_DisableLabelMode(h));
  return 1;
}

static int save(RB_HANDLE h, const char* folder, const char* name) {
  char path[4096];
  if (snprintf(path, sizeof path, "%s/%s", folder, name) >= (int)sizeof path) {
    fprintf(stderr, "folder name too long: %s\n", folder);
    return 0;
  }
  FILE* file = fopen(path, "wb");
  size_t length = (size_t)RB_Port_GetMemoryBufferDataLength(h);
  int ok = file != NULL && fwrite(RB_Port_GetMemoryBufferDataPointer(h), 1, length, file) == length;
  if (file != NULL && fclose(file) != 0) ok = 0;
  if (!ok) {
    perror(path);
    return 0;
  }
  printf("  saved as %s\n", path);
  return 1;
}

static int render(const char* title, int (*renderer)(RB_HANDLE), const char* folder,
                  const char* name) {
  RB_HANDLE h = RB_Port_OpenMemoryBuffer(kCapacity);
  if (h == NULL) {
    fprintf(stderr, "opening a memory buffer failed\n");
    return 0;
  }
  printf("%s:\n", title);
  int ok = renderer(h);
  if (ok) printf("  %d bytes in all\n", (int)RB_Port_GetMemoryBufferDataLength(h));
  if (ok && folder != NULL) ok = save(h, folder, name);
  RB_Port_Close(h);
  return ok;
}

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : NULL;
  printf("zorvane %s\n", RB_Library_Version());
  if (!render("page-mode coupon", render_coupon, folder, "coupon.bin")) return 1;
  if (!render("60 x 40 mm label", render_label, folder, "label.bin")) return 1;
  return 0;
}
