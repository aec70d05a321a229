/* Opens a printer in status-report mode and shows what it reports:
 *   zorvane-status-demo PORT */
#include <stdio.h>
#include <zorvane/zorvane.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PORT\n", argv[0]);
    return 2;
  }
  /* The final 1 turns on status-report mode, which the status getters below depend on. */
  RB_HANDLE printer = RB_Port_OpenCom(argv[1], 9600, 8, RB_COM_PARITY_NONE, RB_COM_STOPBITS_ONE,
                                      RB_COM_FLOW_NONE, 1);
  if (printer == NULL) {
    fprintf(stderr, "cannot open %s in status-report mode\n", argv[1]);
    return 3;
  }
  char firmware[256] = {0};
  uint64_t error = 0, info = 0, when = 0;
  uint32_t resolution1 = 0, resolution2 = 0, dots_per_mm = 0;
  RB_Printer_GetPrinterFirmwareVersion(printer, firmware, sizeof firmware, NULL);
  /* This reads the latest values the library has kept and asks the printer nothing, so zeros can
     mean that no report has arrived yet. */
  RB_Printer_GetPrinterStatusInfo(printer, &error, &info, &when);
  RB_Printer_GetPrinterResolutionInfo(printer, &resolution1, &resolution2, &dots_per_mm);
  printf("firmware identification: %s\n", firmware);
  /* Six and two hex digits match the 24 error bits and 8 info bits. */
  printf("status: error 0x%06llX, info 0x%02llX, connection %s\n", (unsigned long long)error,
         (unsigned long long)info, RB_Port_IsConnectionValid(printer) ? "alive" : "silent");
  printf("resolution: %u dots per mm (values %u, %u)\n", dots_per_mm, resolution1, resolution2);
  /* The first answer is the lowest byte: 16, 12, 12, 12 print as 0x12121216. Zero means failure or
     time-out. */
  printf("real-time status: 0x%08X\n", RB_Pos_QueryRTStatus(printer, 2000));
  RB_Pos_PrintText(printer, "Hello from zorvane\n");
  RB_Pos_FeedLine(printer, 3);
  RB_Pos_FullCutPaper(printer);
  /* Asked last, so the confirmation covers the text, feed and cut sent before it. */
  printf("printed: %s\n", RB_Pos_QueryPrintResult(printer, 3000) ? "confirmed" : "not confirmed");
  RB_Port_Close(printer);
  return 0;
}
