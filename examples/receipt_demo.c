/* Renders a sample receipt through the RB_Pos_* commands, once into a memory buffer and once
 * into a file, lists the bytes of every step and checks that the file holds the same bytes. */
#include <stdio.h>
#include <string.h>
#include <zorvane/zorvane.h>

/* Multi-byte encoding numbers as the target printer defines them for ESC 9 n: these are the
 * bundled simulator's (0 GBK, 1 UTF-8, 2 BIG5, 3 Shift-JIS, 4 EUC-KR). They differ between
 * printer models, so check the manual of yours. */
#define DEMO_PRINTER_ENCODING_GBK 0
#define DEMO_PRINTER_ENCODING_UTF8 1

/* The memory port and both static copies below share kCapacity, so a receipt that fits the port
   also fits the copies. A command that would overflow the port fails its step. */
enum { kCapacity = 4096, kBytesPerLine = 16, kListedBytes = 24 };

/* Prints at most `limit` bytes, then the full count if some were left out: 30 bytes with a limit
   of 24 give 24 values and " ... (30 bytes)". Zero bytes give just the line end. */
static void print_hex(const uint8_t* data, long length, long limit) {
  for (long i = 0; i < length && i < limit; i++)
    printf(i == 0 ? "%02X" : " %02X", data[i]);
  if (length > limit) printf(" ... (%ld bytes)", length);
  printf("\n");
}

static void print_dump(const char* title, const uint8_t* data, long length) {
  printf("%s (%ld bytes):\n", title, length);
  for (long i = 0; i < length; i += kBytesPerLine) {
    /* The last row takes what is left: 40 bytes make rows of 16, 16 and 8 at offsets 0000, 0010
       and 0020. */
    long n = length - i < kBytesPerLine ? length - i : kBytesPerLine;
    printf("  %04lX  ", i);
    /* Passing n as the limit too keeps the "..." suffix out of the dump. */
    print_hex(data + i, n, n);
  }
}

/* Runs one command; with `listing` set (memory-buffer handles only) shows what it added. */
static int step(RB_HANDLE h, int listing, const char* label, int result, int32_t before) {
  /* The command has already run by now, since its result arrives as an argument. */
  if (!result) {
    fprintf(stderr, "receipt step '%s' failed\n", label);
    return 0;
  }
  if (listing) {
    int32_t after = RB_Port_GetMemoryBufferDataLength(h);
    printf("  %-26s ", label);
    /* The buffer only grows during a rendering, so the bytes from `before` to `after` are the ones
       this command added. */
    print_hex(RB_Port_GetMemoryBufferDataPointer(h) + before, after - before, kListedBytes);
  }
  return 1;
}

/* The old length is read in a statement of its own because C leaves the evaluation order of
   function arguments open. The macro needs `h` and `listing` in scope, and on failure it returns 0
   from the function that uses it. */
#define STEP(label, call)                                                 \
  do {                                                                    \
    int32_t before_ = listing ? RB_Port_GetMemoryBufferDataLength(h) : 0; \
    if (!step(h, listing, label, (call), before_)) return 0;              \
  } while (0)

/* Both passes run this same sequence, and `listing` changes only the console output, so the two
   ports should receive identical bytes. */
static int render_receipt(RB_HANDLE h, int listing) {
  STEP("reset", RB_Pos_ResetPrinter(h));
  STEP("centre", RB_Pos_SetAlignment(h, 1));
  STEP("bold", RB_Pos_SetTextBold(h, 1));
  STEP("double width and height", RB_Pos_SetTextScale(h, 1, 1));
  STEP("text: shop name", RB_Pos_PrintText(h, "ZORVANE CAFE\n"));
  STEP("normal size", RB_Pos_SetTextScale(h, 0, 0));
  STEP("bold off", RB_Pos_SetTextBold(h, 0));
  STEP("left", RB_Pos_SetAlignment(h, 0));
  STEP("text: item", RB_Pos_PrintText(h, "Espresso x2          5.60\n"));
  STEP("underline", RB_Pos_SetTextUnderline(h, 1));
  STEP("text: item", RB_Pos_PrintText(h, "Croissant            2.40\n"));
  STEP("underline off", RB_Pos_SetTextUnderline(h, 0));
  STEP("multi-byte mode", RB_Pos_SetMultiByteMode(h));
  /* The library converts the text but does not tell the printer which encoding follows, so each
     selection must match the PrintTextIn call after it. */
  STEP("printer encoding: GBK", RB_Pos_SetMultiByteEncoding(h, DEMO_PRINTER_ENCODING_GBK));
  /* "合计 Total 8.00" */
  STEP("GBK text: total", RB_Pos_PrintTextInGBK(h, u"\u5408\u8BA1 Total            8.00\n"));
  STEP("printer encoding: UTF-8", RB_Pos_SetMultiByteEncoding(h, DEMO_PRINTER_ENCODING_UTF8));
  /* "Merci · ありがとう" */
  STEP("UTF-8 text: thanks",
       RB_Pos_PrintTextInUTF8(h, u"Merci \u00B7 \u3042\u308A\u304C\u3068\u3046\n"));
  STEP("single-byte mode", RB_Pos_SetSingleByteMode(h));
  STEP("feed 10 dots", RB_Pos_FeedDot(h, 10));
  STEP("centre", RB_Pos_SetAlignment(h, 1));
  STEP("barcode height", RB_Pos_SetBarcodeHeight(h, 60));
  STEP("barcode text below", RB_Pos_SetBarcodeReadableTextPosition(h, 2));
  STEP("Code 128 barcode", RB_Pos_PrintBarcode_Code128Auto(h, "ORDER-20240117"));
  STEP("QR code", RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "https://example.com/r/20240117"));
  /* Dots 0 to 383 make a rule 384 dots wide, and thickness 2 sends that one-dot line twice. */
  STEP("rule", RB_Pos_PrintHorizontalLineSpecifyThickness(h, 0, 383, 2));
  STEP("feed 3 lines", RB_Pos_FeedLine(h, 3));
  STEP("full cut", RB_Pos_FullCutPaper(h));
  return 1;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "receipt.bin";
  printf("zorvane %s\n", RB_Library_Version());

  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(kCapacity);
  if (memory == NULL) {
    fprintf(stderr, "opening a memory buffer failed\n");
    return 1;
  }
  printf("receipt, step by step:\n");
  if (!render_receipt(memory, 1)) return 1;
  /* The buffer's pointer is valid only until the handle closes, so the bytes are copied out first. */
  static uint8_t rendered[kCapacity];
  long rendered_length = RB_Port_GetMemoryBufferDataLength(memory);
  memcpy(rendered, RB_Port_GetMemoryBufferDataPointer(memory), (size_t)rendered_length);
  RB_Port_Close(memory);
  print_dump("memory buffer", rendered, rendered_length);

  /* The file port appends, so a leftover file would put old bytes in front of the new receipt. */
  remove(path);
  RB_HANDLE file = RB_Port_OpenFile(path);
  if (file == NULL || !render_receipt(file, 0)) {
    fprintf(stderr, "rendering into %s failed\n", path);
    return 1;
  }
  RB_Port_Close(file);

  static uint8_t back[kCapacity];
  FILE* in = fopen(path, "rb");
  /* -1 marks a file that could not be opened; an empty one gives 0 and fails the comparison
     instead. */
  long n = in != NULL ? (long)fread(back, 1, sizeof back, in) : -1;
  if (in != NULL) fclose(in);
  if (n < 0) {
    fprintf(stderr, "reading %s back failed\n", path);
    return 1;
  }
  /* Lengths are compared first, so memcmp runs only when both arrays hold n valid bytes. */
  if (n != rendered_length || memcmp(back, rendered, (size_t)n) != 0) {
    fprintf(stderr, "%s differs from the memory buffer\n", path);
    return 1;
  }
  printf("%s: %ld bytes, the same as the memory buffer\n", path, n);
  return 0;
}
